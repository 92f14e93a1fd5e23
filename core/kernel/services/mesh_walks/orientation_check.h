// The background surface turned, sub-domain by sub-domain, to agree with the orientation of
// the working boundary: the centroid of each working component's seed triangle is located on
// the background, and a background sub-domain whose located triangle faces the other way is
// flipped whole, its triangles, links and stored normals alike.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

/* Working side: coord, bface(4, *), lfasu, ncomp components ccomp(2, *) (sub-domain, seed
   triangle), seed (a background triangle per working vertex, the start of the walks).
   Background: coorb, fbasb (a triangle per point, rebuilt), bfacb(4, *), fsufb(4, *), lfasb,
   rfacb(3, *) unit normals, lfdob sub-domains, stamps marb / fmarb, ncomb components
   ccomb(2, *), work stack(mstack). Different component counts change nothing. ierro 0. */
void kr_backori(const int* ndimn, const int* nnode, const int* nconi, const int* nconr,
                const int* npoin, const int* nboun, const int* nface, const double* coord,
                const double* bconr, const int* lpoib, const int* bconi, const int* bface,
                const int* fsufa, const int* lfasu, const int* ncomp, const int* ccomp,
                const int* seed, const int* npoib, const int* nboub, const int* nfacb,
                const double* coorb, const double* bbonr, const int* lpobb, const int* bboni,
                int* fbasb, int* bfacb, int* fsufb, const int* lfasb, double* rfacb,
                const int* lfdob, int* marb, int* pmarb, int* fmarb, const int* ncomb,
                const int* ccomb, const int* mstack, int* stack, int* ierro);

#ifdef __cplusplus
}
#endif
