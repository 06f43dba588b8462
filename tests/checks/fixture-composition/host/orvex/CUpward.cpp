#include "orvex/CPlatformSession.h"
#include "composition/CHostServices.h"
