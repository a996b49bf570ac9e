# Writes the build's commit, configuration and date into a small header, run by the build every
# time so that the values are those of the build, not of the last configure. The header is
# rewritten only when a value changed, so an unchanged build recompiles nothing.
#
#   cmake -DSOURCE_DIR=... -DOUTPUT=.../BuildInfoValues.h -DCONFIGURATION=Release -DVERSION=1.1.0 -P WriteBuildInfo.cmake

execute_process(
    COMMAND git -C "${SOURCE_DIR}" rev-parse --short=7 HEAD
    OUTPUT_VARIABLE commit
    OUTPUT_STRIP_TRAILING_WHITESPACE
    ERROR_QUIET
    RESULT_VARIABLE failed)
if(failed OR commit STREQUAL "")
    set(commit "unknown")
endif()

# The date in UTC; SOURCE_DATE_EPOCH, when set, fixes it for reproducible builds.
string(TIMESTAMP date "%Y-%m-%d" UTC)

set(content "// Written by cmake/WriteBuildInfo.cmake at build time.\n#pragma once\n#define VESK_BUILD_COMMIT \"${commit}\"\n#define VESK_BUILD_CONFIGURATION \"${CONFIGURATION}\"\n#define VESK_BUILD_DATE \"${date}\"\n#define VESK_VERSION \"${VERSION}\"\n")
file(WRITE "${OUTPUT}.next" "${content}")
file(COPY_FILE "${OUTPUT}.next" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.next")
