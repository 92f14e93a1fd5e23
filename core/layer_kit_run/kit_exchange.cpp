// Copies between the mesh record (0-based rows) and the kit's exchange arrays (1-based).
#include "core/layer_kit_run/kit_exchange.h"

#include <stdlib.h>
#include <string.h>

#include <algorithm>

#include "core/mesh/mesh_sizing.h"

namespace {

// Rows of T, zeroed, slot 0 included; a failed allocation ends the run (code 5).
template <class T>
T* zeroed_rows(const char* label, int rows) {
  void* p = calloc(static_cast<size_t>(std::max(rows, 1)), sizeof(T));
  dravik_checkAlloc(label, p);
  return static_cast<T*>(p);
}

// Grows an array of the mesh record to `rows` rows, the rows past `kept` zeroed.
template <class T>
void grow_rows(const char* label, T*& rows_of, int rows, int kept) {
  void* p = realloc(rows_of, static_cast<size_t>(std::max(rows, 1)) * sizeof(T));
  dravik_checkAlloc(label, p);
  rows_of = static_cast<T*>(p);
  if (rows > kept) memset(rows_of + std::max(kept, 0), 0, sizeof(T) * (rows - std::max(kept, 0)));
}

// A hybrid list of the exchange record: sized at first use, grown when a later copy needs it.
template <class T>
void copy_hybrid(const char* label, T*& to, int& cap, const T* from, int n) {
  if (n <= 0 || from == nullptr) return;
  if (to == nullptr || cap < n + 1) {
    free(to);
    to = zeroed_rows<T>(label, n + 1);
    cap = n + 1;
  }
  memcpy(to + 1, from, sizeof(T) * n);
}

int surface_flag(const KroBlmOptions* opt, int nsurf, int ref) {
  if (opt == nullptr || opt->blsurf == nullptr || ref < 1 || ref > nsurf) return 1;
  return opt->blsurf[ref];
}

}  // namespace

namespace dravik::detail {

void free_kit_exchange(KroBloom* kroblm, const void* const* kit_owned, int nkit_owned) {
  if (kroblm == nullptr) return;
  KroBloom& k = *kroblm;
  auto drop = [&](auto*& p) {
    bool kits = false;
    for (int i = 0; i < nkit_owned; ++i) kits = kits || kit_owned[i] == static_cast<const void*>(p);
    if (!kits) free(p);
    p = nullptr;
  };
  drop(k.CrdNew), drop(k.Crd), drop(k.VfrBlmSiz), drop(k.VfrBlmDel), drop(k.Tfr);
  drop(k.TfrRef), drop(k.Qfr), drop(k.Tet), drop(k.TetRef), drop(k.Pyr), drop(k.Pri);
  drop(k.Hex), drop(k.ibcibf), drop(k.VfrImp), drop(k.LayNbvEnd), drop(k.LayNbiEnd);
  // The kit's own lists and maps are never the record's.
  k.iblisibf = k.ibliblnb = k.iblnbiorder = k.inbiblnb = k.iblnbinb = k.iorderiblnb = nullptr;
  k.iqibf = nullptr;
  k.GrmBl3 = nullptr;
  k.Met = nullptr;
}

}  // namespace dravik::detail

extern "C" {

void dravik_iniKroBlm(KroBloom* kroblm, DravikMesh* msh) {
  if (kroblm == nullptr || msh == nullptr) return;
  KroBloom& k = *kroblm;
  k = KroBloom{};
  k.npoin = msh->npoin, k.nboun = msh->nboun, k.nface = msh->nface, k.nelem = msh->nelem;
  k.mpoin = msh->mpoin, k.mboun = msh->mboun, k.mface = msh->mface, k.melem = msh->melem;
  k.CrdNew = zeroed_rows<kro_double3>("CrdNew", k.mboun + 1);
  k.Tfr = zeroed_rows<kro_int3>("Tfr", k.mface + 1);
  k.nblis = -1;
  k.ibl = -1;
}

void dravik_setBLSurf(int nsurf, DravikParser* par, KroBlmOptions* opt) {
  if (par == nullptr || opt == nullptr) return;
  free(opt->blsurf);
  opt->blsurf = zeroed_rows<int>("blsurf", std::max(nsurf, 0) + 1);
  for (int s = 1; s <= nsurf; ++s) opt->blsurf[s] = 1;
  for (int i = 0; i < par->NbrBlSurf && par->BlSurfId; ++i) {
    const int id = par->BlSurfId[i];
    if (id >= 1 && id <= nsurf) opt->blsurf[id] = -1;
  }
  for (int i = 0; i < par->NbrBlSym && par->BlSymId; ++i) {
    const int id = par->BlSymId[i];
    if (id >= 1 && id <= nsurf) opt->blsurf[id] = 2;
  }
}

void dravik_setarraysforbloom(int compress, KroBloom* kroblm, KroBlmOptions* opt,
                              DravikMesh* msh) {
  if (kroblm == nullptr || msh == nullptr) return;
  KroBloom& k = *kroblm;
  const DravikMesh& m = *msh;
  // The kit holds these arrays: they are sized once, for the capacities, and rewritten.
  if (m.coord) {
    if (k.Crd == nullptr) k.Crd = zeroed_rows<kro_double3>("Crd", k.mpoin + 1);
    const int n = std::min(m.npoin, k.mpoin);
    memcpy(k.Crd + 1, m.coord, sizeof(kro_double3) * std::max(n, 0));
    k.npoin = n;
  }
  const int nf = std::min(m.nface, k.mface);
  if (m.lfasu) {
    if (k.TfrRef == nullptr) {
      k.TfrRef = zeroed_rows<int>("TfrRef", k.mface + 1);
      k.ibcibf = zeroed_rows<int>("ibcibf", k.mface + 1);
    }
    int j = 0;
    for (int f = 0; f < nf; ++f) {
      if (m.bface && m.bface[f][0] <= 0 && compress == 1) continue;
      ++j;
      k.TfrRef[j] = m.lfasu[f];
      k.ibcibf[j] = surface_flag(opt, m.nsurf, m.lfasu[f]);
    }
  }
  if (m.bface) {
    int c = 0;
    for (int f = 0; f < nf; ++f) {
      const int* b = m.bface[f];
      if (b[0] <= 0) {
        if (compress == 1) continue;
        if (k.ibcibf) k.ibcibf[c + 1] = 0;
      }
      ++c;
      k.Tfr[c][0] = b[0], k.Tfr[c][1] = b[2], k.Tfr[c][2] = b[1];
      if (k.ibcibf && b[3] > 0 && m.fsufa && m.fsufa[f][3] > 0) k.ibcibf[c] = 0;
    }
    k.nface = c;
  }
  copy_hybrid("Qfr", k.Qfr, k.mqfr, m.quael, m.nequa);
  if (m.intmat) {
    if (k.Tet == nullptr) k.Tet = zeroed_rows<kro_int4>("Tet", k.melem + 1);
    if (m.coltet && k.TetRef == nullptr) k.TetRef = zeroed_rows<int>("TetRef", k.melem + 1);
    int c = 0;
    const int ne = std::min(m.nelem, k.melem);
    for (int e = 0; e < ne; ++e) {
      if (m.intmat[e][0] <= 0) continue;
      ++c;
      memcpy(k.Tet[c], m.intmat[e], sizeof(kro_int4));
      if (m.coltet) k.TetRef[c] = m.coltet[e];
    }
    k.nelem = c;
  }
  copy_hybrid("Pyr", k.Pyr, k.mpyr, m.pyrel, m.nepyr);
  copy_hybrid("Pri", k.Pri, k.mpri, m.priel, m.nepri);
  copy_hybrid("Hex", k.Hex, k.mhex, m.hexel, m.nehex);
}

void dravik_updateDravikMeshfromKroBlm(KroBloom* kroblm, DravikMesh* msh) {
  if (kroblm == nullptr || msh == nullptr) return;
  const KroBloom& k = *kroblm;
  DravikMesh& m = *msh;
  if (k.npoin >= m.mpoin) {
    grow_rows("coord", m.coord, k.npoin + 1, m.mpoin);
    grow_rows("colpoi", m.colpoi, k.npoin + 1, m.mpoin);
    m.mpoin = k.npoin;
  }
  if (k.nface >= m.mface) {
    grow_rows("bface", m.bface, k.nface + 1, m.mface);
    grow_rows("fsufa", m.fsufa, k.nface + 1, m.mface);
    grow_rows("lfasu", m.lfasu, k.nface + 1, m.mface);
    m.mface = k.nface;
  }
  if (k.nelem >= m.melem) {
    grow_rows("intmat", m.intmat, k.nelem + 1, m.melem);
    grow_rows("esuel", m.esuel, k.nelem + 1, m.melem);
    grow_rows("coltet", m.coltet, k.nelem + 1, m.melem);
    m.melem = k.nelem;
  }
  if (k.Crd) {
    memcpy(m.coord, k.Crd + 1, sizeof(kro_double3) * std::max(k.npoin, 0));
    m.npoin = k.npoin;
  }
  for (int v = std::max(m.nboun, 0); v < m.npoin; ++v) m.colpoi[v] = 0;
  if (k.Tfr) {
    for (int f = 1; f <= k.nface; ++f) {
      m.bface[f - 1][0] = k.Tfr[f][0];
      m.bface[f - 1][2] = k.Tfr[f][1];
      m.bface[f - 1][1] = k.Tfr[f][2];
    }
    m.nface = k.nface;
  }
  if (k.Qfr) {
    grow_rows("quael", m.quael, m.nequa + 1, 0);
    memcpy(m.quael, k.Qfr + 1, sizeof(kro_int4) * std::max(m.nequa, 0));
  }
  if (k.TfrRef) {
    for (int f = 1; f <= k.nface; ++f) m.lfasu[f - 1] = k.TfrRef[f];
    grow_rows("colqua", m.colqua, m.nequa + 1, 0);
    for (int q = 1; q <= m.nequa; ++q) m.colqua[q - 1] = k.TfrRef[k.nface + q];
  }
  if (k.Tet) {
    memcpy(m.intmat, k.Tet + 1, sizeof(kro_int4) * std::max(k.nelem, 0));
    m.nelem = k.nelem;
  }
  if (k.Hex) {
    grow_rows("hexel", m.hexel, m.nehex + 1, 0);
    memcpy(m.hexel, k.Hex + 1, sizeof(kro_int8) * std::max(m.nehex, 0));
  }
  if (k.Pri) {
    grow_rows("priel", m.priel, m.nepri + 1, 0);
    memcpy(m.priel, k.Pri + 1, sizeof(kro_int6) * std::max(m.nepri, 0));
  }
  if (k.Pyr) {
    grow_rows("pyrel", m.pyrel, m.nepyr + 1, 0);
    memcpy(m.pyrel, k.Pyr + 1, sizeof(kro_int5) * std::max(m.nepyr, 0));
  }
  if (k.TetRef) {
    for (int e = 1; e <= k.nelem; ++e) m.coltet[e - 1] = k.TetRef[e];
    grow_rows("colpyr", m.colpyr, m.nepyr + 1, 0);
    grow_rows("colpri", m.colpri, m.nepri + 1, 0);
    grow_rows("colhex", m.colhex, m.nehex + 1, 0);
    for (int p = 1; p <= m.nepyr; ++p) m.colpyr[p - 1] = k.TetRef[k.nelem + p];
    for (int p = 1; p <= m.nepri; ++p) m.colpri[p - 1] = k.TetRef[k.nelem + m.nepyr + p];
    for (int h = 1; h <= m.nehex; ++h)
      m.colhex[h - 1] = k.TetRef[k.nelem + m.nepyr + m.nepri + h];
  }
}

}  // extern "C"
