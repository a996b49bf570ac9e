# The JUCE modules are interface libraries whose sources compile into whatever links them. The
# project's own libraries only need the headers; each final binary (a test runner, the plug-in,
# a benchmark) compiles the module sources exactly once through vesk_juce_modules.
add_library(vesk_juce_modules INTERFACE)
target_link_libraries(vesk_juce_modules INTERFACE
    juce::juce_core juce::juce_events juce::juce_data_structures juce::juce_cryptography
    juce::juce_audio_basics juce::juce_audio_formats juce::juce_audio_processors
    juce::juce_audio_devices juce::juce_audio_utils juce::juce_dsp
    juce::juce_graphics juce::juce_gui_basics juce::juce_gui_extra
    PkgConfig::VESK_CODECS)
target_compile_definitions(vesk_juce_modules INTERFACE
    JUCE_WEB_BROWSER=0
    JUCE_USE_CURL=0
    JUCE_VST3_CAN_REPLACE_VST2=0
    JUCE_DISPLAY_SPLASH_SCREEN=0
    JUCE_USE_FLAC=1
    JUCE_USE_OGGVORBIS=1
    JUCE_STRICT_REFCOUNTEDPOINTER=1)

function(vesk_use_juce_headers target)
    target_include_directories(${target} PUBLIC
        $<TARGET_PROPERTY:vesk_juce_modules,INTERFACE_INCLUDE_DIRECTORIES>)
    target_compile_definitions(${target} PUBLIC
        $<TARGET_PROPERTY:vesk_juce_modules,INTERFACE_COMPILE_DEFINITIONS>)
    target_link_libraries(${target} PRIVATE juce::juce_recommended_config_flags)
endfunction()

# A runnable binary that links the project's libraries and compiles the JUCE modules once.
function(vesk_juce_console_binary target)
    target_link_libraries(${target} PRIVATE vesk_juce_modules juce::juce_recommended_config_flags)
    target_compile_definitions(${target} PRIVATE JUCE_STANDALONE_APPLICATION=1)
endfunction()
