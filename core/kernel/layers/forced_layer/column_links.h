// Columns of a layer forced into an existing mesh: the link of a new point above a layer point
// or a column top, and the test that two points share an edge. Kernel routines, every argument
// by address, arrays 1-based. A layer point w of record iv has blprv(w) = -iv; a column point
// has the point below it in blprv and the one above in blnxt.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

/* Links inxt above iprv (a layer point or a column top) along normal inor: the record's first
   point of that normal, or blnxt(iprv). ierro 0 when linked, 1 when refused (a walk from iprv
   that reaches no record, the record not holding its layer point, inxt already in a column,
   the normal not in the record, the slot already taken); a refusal after the record was found
   and inxt free leaves blprv(inxt) = iprv. */
void bllink(const int* nldat, const int* nplay, const int* npoin, int* bldat, int* blprv,
            int* blnxt, const int* inor, const int* iprv, const int* inxt, int* ierro);

/* ans = a live tetrahedron holding both ipoi1 and ipoi2, 0 when none does (ipoi1 = ipoi2
   included); ierro the ball's code when the ball of ipoi1 from base(ipoi1) cannot be walked. */
void chkedg(const int* nnode, const int* npoin, const int* nelem, const int* intmat,
            const int* esuel, int* tmark, int* mark, const int* base, const int* ipoi1,
            const int* ipoi2, int* ans, int* ierro);

#ifdef __cplusplus
}
#endif
