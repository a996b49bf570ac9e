# The framework's modules the project uses and the settings they are built with. The modules are
# interface libraries whose sources compile into whatever links them, so this list is linked in
# two places only: into vesk_juce below, and into the plug-in, which compiles its own copy with the
# plug-in's settings, as its wrappers need.
add_library(vesk_juce_modules INTERFACE)
target_link_libraries(vesk_juce_modules INTERFACE
    juce::juce_core juce::juce_events juce::juce_data_structures juce::juce_cryptography
    juce::juce_audio_basics juce::juce_audio_formats juce::juce_audio_processors
    juce::juce_audio_devices juce::juce_audio_utils juce::juce_dsp
    juce::juce_graphics juce::juce_gui_basics juce::juce_gui_extra juce::juce_osc
    PkgConfig::VESK_CODECS)
target_compile_definitions(vesk_juce_modules INTERFACE
    JUCE_WEB_BROWSER=0
    JUCE_USE_CURL=0
    JUCE_VST3_CAN_REPLACE_VST2=0
    JUCE_DISPLAY_SPLASH_SCREEN=0
    JUCE_USE_FLAC=1
    JUCE_USE_OGGVORBIS=1
    JUCE_STRICT_REFCOUNTEDPOINTER=1
    # Audio devices: ALSA, and JACK (or PipeWire's JACK), whose library the framework loads when
    # the program runs; building needs its headers.
    JUCE_ALSA=1
    JUCE_JACK=1)

# The framework's headers and settings without its sources, for the project's own libraries. The
# headers are system headers: their warnings are the framework's business, not the project's.
add_library(vesk_juce_headers INTERFACE)
target_include_directories(vesk_juce_headers SYSTEM INTERFACE
    $<TARGET_PROPERTY:vesk_juce_modules,INTERFACE_INCLUDE_DIRECTORIES>)
target_compile_definitions(vesk_juce_headers INTERFACE
    $<TARGET_PROPERTY:vesk_juce_modules,INTERFACE_COMPILE_DEFINITIONS>)

# The framework compiled once, for every binary but the plug-in: the tests, the benchmarks, the
# tools and the test hosts link this one static library. It can host VST3 plug-ins, for the test
# host; that adds code to it and changes nothing for the binaries that do not host. The framework's
# own sources build without the project's warning flags.
add_library(vesk_juce STATIC)
target_link_libraries(vesk_juce
    PRIVATE vesk_juce_modules juce::juce_recommended_config_flags
    INTERFACE vesk_juce_headers)
target_compile_definitions(vesk_juce PRIVATE JUCE_PLUGINHOST_VST3=1)

# The warnings the project's own code is built with.
add_library(vesk_warnings INTERFACE)
target_link_libraries(vesk_warnings INTERFACE juce::juce_recommended_warning_flags)

# The framework as the project's own libraries need it at link time: the shared static library,
# except in a binary that compiles a copy of its own (the plug-in's, marked VESK_OWN_FRAMEWORK).
# Naming it in each library's link interface puts it after them on every link line.
add_library(vesk_framework INTERFACE)
target_link_libraries(vesk_framework INTERFACE "$<$<NOT:$<BOOL:$<TARGET_PROPERTY:VESK_OWN_FRAMEWORK>>>:vesk_juce>")

function(vesk_use_juce_headers target)
    target_link_libraries(${target} PUBLIC vesk_juce_headers vesk_framework PRIVATE juce::juce_recommended_config_flags vesk_warnings)
endfunction()

# A runnable binary that links the project's libraries and the framework library.
function(vesk_juce_console_binary target)
    target_link_libraries(${target} PRIVATE vesk_juce juce::juce_recommended_config_flags vesk_warnings)
    target_compile_definitions(${target} PRIVATE JUCE_STANDALONE_APPLICATION=1)
endfunction()
