// Symbol visibility for the DAO wrapper's shared library: everything is hidden
// unless marked DAO_API. The wrapper classes are marked whole, so that their
// type information and the class templates' shared counters are one across
// the library and the programs that use it.
#pragma once

#define DAO_API __attribute__((visibility("default")))
