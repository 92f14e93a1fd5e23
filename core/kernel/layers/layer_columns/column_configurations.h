// The three tetrahedra of a layer prism (P1-P3 on the wall, Pk+3 above Pk), chosen by the
// diagonals of its three side faces: orien(m) = +1 when side m = (Pa, Pb) is cut from Pa to
// Pb+3, -1 when from Pb to Pa+3. Of the eight triples the two cyclic ones cannot be cut; the six
// others are configurations 1 to 6. Kernel routines: every argument by address, 1-based.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

/* ok = the configuration 1..6 of orien, 0 for a cyclic or unset triple. */
void getconfig(const int* orien, int* ok);
/* As getconfig with nshell(3), the tetrahedra around each side diagonal; a triple without a
   configuration ends the run (code 4). */
void getshellconfig(const int* orien, int* ok, int* nshell);
/* ok non-zero when the ledg1 orientations of the three edges of face ifa can be cut. */
void isvalid(const int* nnode, const int* nface, const int* nedge, const int* ifa, const int* bface,
             const int* esufa, const int* inpoed, const int* ledg1, int* ok);
/* orien(3) of the prism on the face whose bface and esufa columns are given; an edge number
   outside 1..nedge or an edge that is not the face's ends the run (code 8). */
void getorien(const int* nedge, const int* bface, const int* esufa, const int* inpoed,
              const int* ledg1, int* orien);
/* The three tetrahedra of configuration nvali into intmat(4,3), esuel(4,3) (tetrahedra iele to
   iele+2): face 4 of the first on wall face ifadw, face 1 of the third on cap face ifaup (0 for
   none), side triangles 0. */
void pris2tet(const int* prism, const int* ifadw, const int* ifaup, const int* nvali,
              const int* iele, int* intmat, int* esuel);
/* prism0 = the prism turned one step: (P3, P1, P2, P6, P4, P5). */
void ppermut(const int* prism, int* prism0);
/* The boundary class of the point to be made above wall point ip (ifa a face holding it): 2 in
   one surface, 1 on a line, 0 at a corner, from the references and the feature edges (ledge 1
   to 5) around it. A ball that cannot be gathered, a 101st reference or an edge kind outside
   1..5 ends the run (codes 8, 2, 4). */
void pointbdrycdt(const int* nnode, const int* npoin, const int* nface, const int* nedge,
                  const int* bface, const int* fsufa, const int* esufa, const int* lfasu, int* mark,
                  int* fmark, const int* inpoed, const int* ledge, const int* ip, const int* ifa,
                  int* bconi4);

#ifdef __cplusplus
}
#endif

namespace dravik::detail {

// The messages of an orientation read, which each caller words with its own name.
struct OrienWords {
  const char* bad_number;  // edge number outside 1..nedge
  const char* bad_edge;    // edge that is not the side's
  bool unset;              // ledg1 0 ends the run as well
};

// orien(3) of wall face f (bface and esufa its columns), face number f and nfac0 for the
// caller's messages (f 0: the short form of getorien).
void read_orientation(int nedge, const int* fv, const int* fe, const int* inpoed, const int* ledg1,
                      int f, int nfac0, const OrienWords& w, int* orien);

}  // namespace dravik::detail
