#pragma once

#include "model/VEXOSortDTO.h"

// One comic of the home list: the same record as a category-list comic.
using VEXORecommentDTO = VEXOSortDTO;
