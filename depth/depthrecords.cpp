#include "depth/depthrecords.h"
