#pragma once
// Every descriptor trait of the bridge: include this wherever TypeOf<T>() is
// used for a contract type (async and callable traits are only declared in
// TypeOf.h).

#include "sdk/bridge/adapter/preset/CallableTypes.h"
#include "sdk/bridge/impl/ProxyClassType.h"
#include "sdk/bridge/types/AsyncTypes.h"
#include "sdk/bridge/types/TypeOf.h"
