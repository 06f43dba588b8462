#include "composition/CHostServices.h"

#include "lumora/CPreviewManager.h"
