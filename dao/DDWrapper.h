// The whole DAO object wrapper.
#pragma once

#include "dao/DDDatabase.h"
#include "dao/DDEngine.h"
#include "dao/DDObject.h"
#include "dao/DDProperty.h"
#include "dao/DDQueryDef.h"
#include "dao/DDRecordset.h"
#include "dao/DDTableDef.h"
#include "dao/DDUser.h"
