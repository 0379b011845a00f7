#include "eval/pst.h"

// Placeholder until the real tables are computed: every value 0.
int16_t pst_table[12][64][2];

void pst_init() {}
void pst_parameter() {}
