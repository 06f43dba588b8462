#include "composition/CHostServices.h"
