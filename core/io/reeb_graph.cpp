#include "core/io/reeb_graph.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/foundation/table.h"
#include "core/io/writer_frame.h"
#include "trellio/trellio.h"

namespace {

using namespace dravik::detail;

// Items of a free-format text file, separated by white space. Held in a fixed buffer: an item
// too long for it is read whole and reported as such (no known word or number is that long).
class ReebItems {
 public:
  explicit ReebItems(std::FILE* f) : f_(f) {}
  // The next item; false at the end of the file.
  bool next() {
    int c = std::fgetc(f_);
    for (; c != EOF && blank(c); c = std::fgetc(f_))
      if (c == '\n') ++line_;
    item_line_ = line_;
    if (c == EOF) return false;
    int n = 0;
    too_long_ = false;
    for (; c != EOF && !blank(c); c = std::fgetc(f_)) {
      if (n < kCap - 1)
        buf_[n++] = static_cast<char>(c);
      else
        too_long_ = true;
    }
    if (c == '\n') ++line_;
    buf_[n] = '\0';
    return true;
  }
  bool integer(int& v) {
    if (!next() || too_long_) return false;
    char* end;
    errno = 0;
    const long x = std::strtol(buf_, &end, 10);
    if (*end != '\0' || end == buf_ || errno == ERANGE || x < INT_MIN || x > INT_MAX) return false;
    v = static_cast<int>(x);
    return true;
  }
  // The code of a kind word; false (code untouched) for any other word.
  bool kind(int& code) const {
    static constexpr struct {
      const char* word;
      int code;
    } kKinds[] = {{"Max", 2}, {"s", 1}, {"Min", 0}, {"r", -1}};
    if (too_long_) return false;
    for (const auto& k : kKinds)
      if (std::strcmp(buf_, k.word) == 0) {
        code = k.code;
        return true;
      }
    return false;
  }
  // The line of the last item read, or of the end of the file when none was left.
  int line() const { return item_line_; }

 private:
  static bool blank(int c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
  }
  static constexpr int kCap = 72;
  std::FILE* f_;
  char buf_[kCap];
  bool too_long_ = false;
  int line_ = 1, item_line_ = 1;
};

// Reads the graph; false on missing or malformed data after its error line. How it read, and
// where it stopped, goes to how.
bool read_graph(ReebItems& in, int mpoin, int* npoin, int medge, int* nedge, int* lpoin, int* edge,
                ReebGraphRead& how) {
  auto fails = [&](const char* line, ReebGraphRead::Kind kind, int row, int rows) {
    say("%s", line);
    how = {kind, row, rows, in.line()};
    return false;
  };
  constexpr const char* kVertexData = "  ## ERROR: READ_REEBGRAPH: INCOMPLETE VERTEX DATA \n";
  constexpr const char* kEdgeData = "  ## ERROR: READ_REEBGRAPH: INCOMPLETE EDGE DATA \n";
  int n = 0;
  if (!in.integer(n) || n < 0) return fails(kVertexData, ReebGraphRead::kNoVertexCount, 0, 0);
  if (n > mpoin) {
    say("  ## WARNING: READ_REEBGRAPH: TOO MANY VERTICES ==> INCREASE LOCAL MEMORY \n");
    how = {ReebGraphRead::kTooManyVertices, 0, n, in.line()};
    return true;
  }
  *npoin = n;
  auto lp = dravik::table<2>(lpoin);
  for (int i = 1; i <= n; ++i) {
    if (!in.integer(lp(1, i)) || !in.next())
      return fails(kVertexData, ReebGraphRead::kBadVertex, i, n);
    if (!in.kind(lp(2, i)) && how.kind == ReebGraphRead::kWhole)
      how = {ReebGraphRead::kUnknownKind, i, n, in.line()};
  }
  int m = 0;
  if (!in.integer(m) || m < 0) return fails(kEdgeData, ReebGraphRead::kNoArcCount, 0, 0);
  if (m > medge) {
    say("  ## WARNING: READ_REEBGRAPH: TOO MANY EDGES ==> INCREASE LOCAL MEMORY \n");
    how = {ReebGraphRead::kTooManyArcs, 0, m, in.line()};
    return true;
  }
  auto ed = dravik::table<2>(edge);
  for (int j = 1; j <= m; ++j)
    for (int e = 1; e <= 2; ++e)
      // An arc end names a vertex of the list just read.
      if (!in.integer(ed(e, j)) || ed(e, j) < 1 || ed(e, j) > n)
        return fails(kEdgeData, ReebGraphRead::kBadArc, j, m);
  *nedge = m;
  return true;
}

}  // namespace

namespace dravik::detail {

ReebGraphRead read_reeb_graph(const char* file, int mpoin, int* npoin, int medge, int* nedge,
                              int* lpoin, int* edge) {
  *npoin = 0;
  *nedge = 0;
  ReebGraphRead how;
  // Only read: a read-only graph file is as good as any.
  std::FILE* f = std::fopen(file, "r");
  if (f == nullptr) {
    how.kind = ReebGraphRead::kUnopened;
    return how;
  }
  say("  %% %s OPENED \n", file);
  ReebItems in(f);
  if (!read_graph(in, mpoin, npoin, medge, nedge, lpoin, edge, how)) *npoin = *nedge = 0;
  std::fclose(f);
  return how;
}

}  // namespace dravik::detail

extern "C" {

void read_reebgraph(const char* file, const int* mpoin, int* npoin, const int* medge, int* nedge,
                    int* lpoin, int* edge, int len) {
  *npoin = 0;
  *nedge = 0;
  const WriterName name(file, len);
  if (!name.fits()) return;
  dravik::detail::read_reeb_graph(name.c_str(), *mpoin, npoin, *medge, nedge, lpoin, edge);
}

int zmfwrtmshreeb(const char* name, const int* ndimn, const int* mpoin, const int* mface,
                  const double* coord, const int* bface, const int* lfasu, const int* nrpoi,
                  const int* nredg, const int* rpoin, const int* redge, int len) {
  (void)lfasu;
  return guarded([&] {
    const WriterName file(name, len);
    const int np = *mpoin > 0 ? *mpoin : 0, nf = *mface > 0 ? *mface : 0;
    const int nv = *nrpoi > 0 ? *nrpoi : 0, ne = *nredg > 0 ? *nredg : 0, dim = dim_of(*ndimn);
    say_progress("  %% Output %s Mesh ndimn=%d, mpoin=%d,  mface=%d  \n", file.c_str(), *ndimn,
                 *mpoin, *mface);
    auto rp = dravik::table<2>(rpoin);
    auto re = dravik::table<2>(redge);
    for (int j = 1; j <= ne; ++j)
      for (int e = 1; e <= 2; ++e)
        if (re(e, j) < 1 || re(e, j) > nv) return unwritten(file.c_str());
    return write_sections(file, GetFilVer(np, 0, nf), dim, [&](OutFile& f) {
      put_vertices(f, np, coord, dim, nullptr);
      put_elements(f, ZmfTriangles, nf, bface, 4, 3, nullptr, 0);
      f.keyword(ZmfCorners, nv);
      for (int k = 1; k <= nv; ++k) f.line(ZmfCorners, rp(1, k));
      f.keyword(ZmfEdges, ne);
      for (int j = 1; j <= ne; ++j) f.line(ZmfEdges, rp(1, re(1, j)), rp(1, re(2, j)), j);
    });
  });
}

}  // extern "C"
