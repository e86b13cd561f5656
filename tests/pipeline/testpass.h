// testpass.h -- the pass record the pipeline tests and benches hand to the steps they call one
// by one (passrun makes a record of its own for every pass).
#pragma once
#include "pipeline/project.h"

inline facet::PassRecord pass;
