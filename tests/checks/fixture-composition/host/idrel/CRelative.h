#pragma once

  #  include "../composition/CHostServices.h"
