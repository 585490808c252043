// Symbol visibility for the COM interop layer's shared library: everything is
// hidden unless marked COM_API. The exception classes are thrown across
// library boundaries, so their type information stays visible.
#pragma once

#define COM_API __attribute__((visibility("default")))
