/*
 * Merges trim requests into one asynchronous malloc_trim; without glibc the callback does nothing.
 */
#include "processor/HeapTrimmer.h"

#if defined(__GLIBC__)
 #include <malloc.h>
#endif

HeapTrimmer::~HeapTrimmer() { cancelPendingUpdate(); }

void HeapTrimmer::request() { triggerAsyncUpdate(); }

void HeapTrimmer::handleAsyncUpdate()
{
#if defined(__GLIBC__)
    malloc_trim (0);
#endif
}
