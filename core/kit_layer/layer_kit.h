/* The boundary-layer kit the kit-driven run talks to: parameters, the mesh it is handed, one
   layer of proposed wall-vertex positions at a time, and the merge of the grown layers into
   prisms or tetrahedra. Our own small kit stands in for an outside one (a build switch may link
   that instead); its calls are kept out of libkro's interface.

   One kit per process. The calls carry no handle (an outside kit has the same calls), so the
   kit's state is process-wide: one run at a time holds it from bloom3_set_mode to
   bloom3_cleanup, on one thread. The only caller is the layer-kit run (dravik_runbloom), which
   calls bloom3_cleanup on every end, an exit included; after it the kit is as a fresh process
   has it, so one run leaves nothing to the next. Two layer-kit runs at once in one process
   (two threads) are not supported: run them in separate processes.

   Arrays are 1-based with slot 0 unused, as the exchange record holds them. Results: 0 is
   success; non-zero a refusal or an error code, except bloom3_set_bl (-1: no further layer). */
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

#define DRAVIK_KIT_API __attribute__((visibility("hidden")))

typedef int (*bloom3_param_function)(void);

DRAVIK_KIT_API int bloom3_set_mode(int mode);
/* Writes the kit's default parameters into its table. */
DRAVIK_KIT_API int bloom3_initialize_param(void);
/* Keeps the function bloom3_set_param applies. */
DRAVIK_KIT_API void ug_set_prog_param_function2(bloom3_param_function func);
DRAVIK_KIT_API int bloom3_set_param(int argc, char** argv, int mmsg);
DRAVIK_KIT_API int bloom3_set_int_param(const char* name, int value);
DRAVIK_KIT_API int bloom3_set_double_param(const char* name, double value);
DRAVIK_KIT_API int bloom3_set_char_param(const char* name, const char* value);
/* The list is copied; a negative count is refused. */
DRAVIK_KIT_API int bloom3_set_int_param_vector(const char* name, int count, const int* list);
/* Non-zero unless "nbl" >= 0, "dsdef" > 0 and "cdfrbl" >= 1. */
DRAVIK_KIT_API int bloom3_check_param(void);

/* Keeps the counts and the arrays (not copied). ibcibf, ds, del and xb_new by address: the kit
   reads through them at every call. Non-zero for a negative count or a vertex out of range. */
DRAVIK_KIT_API int bloom3_set_mesh_data(int nbface, int nquad, int nelemc4, int nelemc5,
                                        int nelemc6, int nelemc8, int nnode, int p_order,
                                        int** ibcibf, int* idibf, int* iqibf, int (*inibf)[3],
                                        int (*iniq)[4], int* idiel, int (*inielc4)[4],
                                        int (*inielc5)[5], int (*inielc6)[6], int (*inielc8)[8],
                                        double** ds, double** del, double (*x)[3],
                                        double (**xb_new)[3], double* met);
DRAVIK_KIT_API int bloom3_update_mesh_data(int nbface, int nquad, int nelemc4, int nelemc5,
                                           int nelemc6, int nelemc8, int nnode, int p_order,
                                           int* ibcibf, int* idibf, int* iqibf, int (*inibf)[3],
                                           int (*iniq)[4], int* idiel, int (*inielc4)[4],
                                           int (*inielc5)[5], int (*inielc6)[6],
                                           int (*inielc8)[8], double* ds, double* del,
                                           double (*x)[3], double (*xb_new)[3], double* met);
/* Non-zero when an edge of the wall faces (flag -1) lies on three of them, or on two that run
   it in the same direction. */
DRAVIK_KIT_API int bloom3_check_bsurf(void);

DRAVIK_KIT_API int bloom3_grow_bl(int p_order);
DRAVIK_KIT_API int bloom3_xb_new(int p_order);
DRAVIK_KIT_API int bloom3_get_iblisibf(int* nblis, int** iblisibf);
DRAVIK_KIT_API int bloom3_get_bl_map_data(int* ibl, int* nblnodeb, int** ibliblnb,
                                          int** iblnbiorder, int** inbiblnb, int** iblnbinb,
                                          int** iorderiblnb);
DRAVIK_KIT_API int bloom3_reset_bl(int p_order);
DRAVIK_KIT_API int bloom3_set_bl(void);

DRAVIK_KIT_API int bloom3_merge_bl(void);
/* Hands out the merged mesh in arrays the kit owns until bloom3_cleanup. */
DRAVIK_KIT_API int bloom3_get_mesh_data(int* nbface, int* nquad, int* nnodeb, int* nelemc4,
                                        int* nelemc5, int* nelemc6, int* nelemc8, int* nnode,
                                        int* p_order, int** ibcibf, int** idibf, int** iqibf,
                                        int (**inibf)[3], int (**iniq)[4], int** idiel,
                                        int (**inielc4)[4], int (**inielc5)[5],
                                        int (**inielc6)[6], int (**inielc8)[8], double** ds,
                                        double** del, double (**x)[3], double (**xb_new)[3],
                                        double** met);
DRAVIK_KIT_API int bloom3_cleanup(void);

#ifdef __cplusplus
}
#endif
