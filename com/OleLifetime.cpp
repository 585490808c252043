/*
 * Turns a failed OLE start-up result into EComException at construction.
 */
#include "com/OleLifetime.h"

#include "com/Exceptions.h"

TOleSession::TOleSession() { ComCheck(FSession.Result()); }
