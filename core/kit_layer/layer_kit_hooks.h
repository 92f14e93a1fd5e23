// What the tests see of the layer kit: its call log, its parameter table, and a hook that
// makes bloom3_grow_bl or bloom3_set_bl fail at a chosen layer.
#pragma once

#include <string>
#include <vector>

namespace dravik::detail {

enum class KitCall { grow_bl, set_bl, set_mesh_data };

// At layer `layer` (any positive value for set_mesh_data), `call` returns `code`; layer 0
// removes the hook. Survives cleanup.
void kit_fail_at(KitCall call, int layer, int code);

// One line per call since the last bloom3_set_mode: the call's name, then its arguments
// (names and values; reals with 17 significant digits, lists as count then entries).
const std::vector<std::string>& kit_call_log();

bool kit_int_param(const std::string& name, int* value);
bool kit_double_param(const std::string& name, double* value);
bool kit_char_param(const std::string& name, std::string* value);
bool kit_vector_param(const std::string& name, std::vector<int>* value);

// Layers grown since bloom3_set_mesh_data.
int kit_layers_grown();

}  // namespace dravik::detail
