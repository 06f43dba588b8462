#include "livevideo/CLiveServices.h"
#include "composition/CHostServices.h"
