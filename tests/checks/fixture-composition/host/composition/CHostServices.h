#pragma once
#include "orvex/CServiceDirectory.h"
