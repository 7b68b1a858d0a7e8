#pragma once

// Process descriptors. <sys/pidfd.h> of glibc 2.36 declares its functions
// without C linkage, so they are declared here as what they are.
extern "C" {
#include <sys/pidfd.h>
}
