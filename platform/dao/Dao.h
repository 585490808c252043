// DAO's interfaces, identifiers, constants and error numbers.
#pragma once

#include "platform/dao/DaoConstants.h"
#include "platform/dao/DaoErrors.h"
#include "platform/dao/DaoIds.h"
#include "platform/dao/DaoInterfaces.h"
