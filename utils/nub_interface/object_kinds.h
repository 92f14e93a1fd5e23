// The element kinds of a viewer-format object as data: where each kind's arrays live in the
// object, its names in messages, and its keywords in mesh and solution files. Every operation
// that loops over kinds goes through these tables rather than spelling out 28 fields.
#pragma once

#include <cstddef>

#include "utils/nub_interface/nub_object.h"

namespace dravik::detail::nub {

// The fields of one element kind (or of the vertices, code 1, with rows = null and the
// coordinates apart).
struct KindSlot {
  int* count = nullptr;
  int* capacity = nullptr;
  int** rows = nullptr;
  int** ref = nullptr;
  nub_solution** sol = nullptr;
  int nodes = 0;
};

// Names and keywords of an element kind of type code 3, 4, 6 to 31.
struct KindInfo {
  int typ;
  int shape;   // solution shape: 0 edge, 1 triangle, 2 quadrilateral, 3 tetrahedron, 4 pyramid,
               // 5 prism, 6 hexahedron
  int degree;  // 1 to 4
  const char* alloc_name;   // "Allocation failed for <name>-arrays"
  const char* index_label;  // "Index-out-of-bound for <label>"
  const char* array_label;  // "<label> arrays are wrongly allocated"
  const char* summary;      // "Number Of <summary>"
  int element_kwd;
  int ordering_kwd;
  int ho_solution_kwd;
  int positions_kwd;
};

// Type codes of the element kinds, in the order the mesh readers read them.
extern const int kReadOrder[28];
// Type codes in the order of the writer's element keywords (shape by shape, degree 1 to 4).
extern const int kWriteOrder[28];

// Null for a code that names no element kind.
const KindInfo* kind_info(int typ);
// False (slot untouched) for a code other than 1, 2 and the element codes.
bool kind_slot(NubObject* obj, int typ, KindSlot* slot);
// The library's node ordering of an element kind (nub_Typ2Ordering answers nothing without a
// status record).
const int* library_ordering(int typ);
// Integers per line of a node-ordering keyword: edges carry one, not the barycentric pair.
int ordering_width(const KindInfo& k);
// Type code of a solution shape at degree 1 to 4.
int shape_type(int shape, int degree);
// Degree-0 solution keyword of a solution shape.
int solution_kwd(int shape);

// Field width in reals of a field type in dimension dim: 1; dim; 3|6; 4|9; 0 for other types.
int field_width(int type, int dim);

// The object and the status record (a null record has no message to take). False after the
// message.
bool object_and_status(const NubObject* obj, NubIntStatus* status);
// The arguments of most operations, in the order tested: the object, one pointer argument
// (null_msg is the message for a null one: a file name, an output), the status record. False
// after the message.
bool object_name_status(const NubObject* obj, const void* arg, const char* null_msg,
                        NubIntStatus* status);

// Releases the object's arrays and lists, leaves counts alone.
void release_contents(NubObject* obj);

}  // namespace dravik::detail::nub
