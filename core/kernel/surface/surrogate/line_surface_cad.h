// Reading a line-and-surface CAD description: where each line and surface is stored, its
// type and entries, the boundary lines of a surface, and the end points of a line as run.
#pragma once

namespace dravik::detail {

inline constexpr int kCompositeLine = 6;

struct LineSurfaceCad {
  int npoli = 0, nline = 0, nsurf = 0;
  const int* llin1 = nullptr;
  const int* llin2 = nullptr;
  const int* lsur1 = nullptr;
  const int* lsur2 = nullptr;

  // Position of line l's type in llin1 (1-based).
  int line_start(int l) const { return l == 1 ? 1 : llin2[l - 2]; }
  int line_type(int l) const { return llin1[line_start(l) - 1]; }
  bool composite(int l) const { return line_type(l) == kCompositeLine; }
  int line_count(int l) const { return llin1[line_start(l)]; }
  int line_entry(int l, int k) const { return llin1[line_start(l) + k]; }

  int surf_start(int s) const { return s == 1 ? 1 : lsur2[s - 2]; }
  int surf_type(int s) const { return lsur1[surf_start(s) - 1]; }
  int surf_count(int s) const { return lsur1[surf_start(s)]; }
  int surf_entry(int s, int k) const { return lsur1[surf_start(s) + k]; }
  // Leading lines of a surface (they do not bound it): 3 for type 9, 4 for type 10.
  int leading(int s) const {
    const int t = surf_type(s);
    return t == 9 ? 3 : t == 10 ? 4 : 0;
  }
  // The entries k = first..last of surface s that are its boundary lines.
  int first_boundary(int s) const { return leading(s) + 1; }
  int last_boundary(int s) const {
    const int t = surf_type(s), n = surf_count(s);
    if (t == 8) return n - 2;
    if (t == 16 || t == 161 || t == 162 || t == 163) return n - 1;
    return n;
  }

  // First and last point of line iline as it runs (negative: backwards). Composite lines are
  // resolved level by level, each level printed; a cycle of composite lines ends the run (8).
  void end_points(int iline, int& ipol0, int& ipol1) const;
};

// The tables of the description (layouts in line_surface_tables.h); a table beyond its
// capacity ends the run with code 2.
void active_lines(const LineSurfaceCad& cad, int* lactl, int nsrev, const int* lsrev);
void lines_at_points(const LineSurfaceCad& cad, int mlsup, int* lsup1, int* lsup2, int& nlsup);
void surfaces_at_points(const LineSurfaceCad& cad, int mssup, int* lpoli, int* lhelp, int* lline,
                        int* ssup1, int* ssup2, int& nssup);
void surfaces_along_lines(const LineSurfaceCad& cad, int* lline, int mssul, int* ssul1, int* ssul2,
                          int& nssul);
void compact_end_points(const LineSurfaceCad& cad, const int* lactl, int* lpoli);

}  // namespace dravik::detail
