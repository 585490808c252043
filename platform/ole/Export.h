// Symbol visibility for the OLE runtime's shared library: everything is hidden
// unless marked OLE_API.
#pragma once

#define OLE_API __attribute__((visibility("default")))
