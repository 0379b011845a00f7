// The tables that boards and make/unmake read, for the board tests: see
// tables_once.h.
#pragma once

#include "board/fen.h"
#include "board/move_do.h"
#include "tables_once.h"
