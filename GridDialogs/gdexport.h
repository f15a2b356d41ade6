#pragma once

// Marks a procedure of the library's export table: a C name, visible to dlsym.
#define GD_EXPORT extern "C" __attribute__((visibility("default")))
