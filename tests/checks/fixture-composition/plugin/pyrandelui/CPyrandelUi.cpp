#include "CPyrandelUi.h"
