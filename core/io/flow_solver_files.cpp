#include "core/io/flow_solver_files.h"

#include <stdlib.h>
#include <unistd.h>

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>

#include "core/foundation/exit.h"
#include "core/foundation/fortran_format.h"
#include "core/foundation/process_stops.h"
#include "core/foundation/table.h"
#include "core/foundation/work_storage.h"
#include "core/kernel/base/common/kernel_state.h"

namespace dravik::detail {

namespace {

static_assert(std::endian::native == std::endian::little,
              "the record-framed files are written little-endian as the host holds them");

constexpr int kNameLen = 80;
constexpr int kDomainChannel = 60;
// Entities per record of a block: a record stays below 2^31 bytes up to 26 reals a row.
constexpr int64_t kChunk = 10000000;

using Line = ffmt::List;

[[noreturn]] void stop_with(int code) {
  std::fflush(stdout);
  raise_exit(code);
}

// ---- Channels ----

struct Channel {
  int unit = 0;
  FILE* file = nullptr;
  std::string name, temp;
};

// A handful of channels per thread: the domain writers use one at a time. They hang from the
// thread's work slots: static thread-local storage must stay small.
using Channels = std::array<Channel, 8>;

Channel* find_channel(int unit) {
  for (Channel& c : thread_record<Channels>())
    if (c.file != nullptr && c.unit == unit) return &c;
  return nullptr;
}

// Closes the channel; true when its file took its name, else nothing is left of it.
bool release(Channel& c, bool keep) {
  // On the disk before its name, as every output.
  const bool synced = !keep || (std::fflush(c.file) == 0 && fsync(fileno(c.file)) == 0);
  const bool closed = std::fclose(c.file) == 0 && synced;
  c.file = nullptr;
  const bool kept = keep && closed && std::rename(c.temp.c_str(), c.name.c_str()) == 0;
  if (!kept) std::remove(c.temp.c_str());
  c.name.clear();
  c.temp.clear();
  return kept;
}

// Opens name for writing under a temporary name in its folder; false when it cannot be made.
bool open_channel(int unit, const std::string& name) {
  if (Channel* old = find_channel(unit)) release(*old, true);
  Channel* slot = nullptr;
  for (Channel& c : thread_record<Channels>())
    if (c.file == nullptr) {
      slot = &c;
      break;
    }
  if (slot == nullptr) return false;
  std::string temp = name + ".tmp.XXXXXX";
  const int fd = mkstemp(temp.data());
  if (fd < 0) return false;
  FILE* f = fdopen(fd, "wb");
  if (f == nullptr) {
    close(fd);
    std::remove(temp.c_str());
    return false;
  }
  slot->unit = unit;
  slot->file = f;
  slot->name = name;
  slot->temp = std::move(temp);
  return true;
}

// ---- Names ----

int text_length(const char* s) {
  int n = kNameLen;
  while (n > 0 && s[n - 1] == ' ') --n;
  return n;
}

// The base name of file type iftyp and dump ndump; false when they name no file.
bool base_name(int iftyp, int ndump, std::string& base) {
  static constexpr const char* kBase[] = {
      "dravik.inp.domn",    "dravik.inp.domn.block", "dravik.out.domn", "dravik.out.part",
      "dravik.out.ggen",    "dravik.out.body",       "dmp_cad",         "dmp_bod",
      "dravik.out.fres",    "dravik.out.diag",       "dravik.out.adjo", "dravik.out.paro",
      "dravik.out.grdx",    "dravik.out.rfmv",       "dravik.out.sfac", "dmp_bpf",
      "dravik.out.rbur_ss", "dravik.out.rbur_tr",    "dravik.out.ctrl"};
  if (iftyp == 0 && ndump == -2) {
    base = "dravik.out.doma";
    return true;
  }
  if (ndump < -1 || ndump > 9999) return false;
  base = kBase[iftyp + 2];
  if (ndump >= 0) {
    char num[8];
    std::snprintf(num, sizeof num, "%04d", ndump);
    base += iftyp == -2 ? ".p" : ".";
    base += num;
  }
  return true;
}

bool with_process_suffix(int iftyp) {
  for (int t : {2, 3, 4, 5, 7, 16})
    if (iftyp == t) return false;
  return true;
}

// ---- Record-framed output ----

class Records {
 public:
  Records(FILE* f, const char* who) : f_(f), who_(who) {}

  // One record of `bytes` bytes: its marker, then payload puts, then end().
  void begin(int64_t bytes) {
    if (bytes >= (int64_t{1} << 31)) {
      (Line() << "  ## ERROR: " << who_ << ": A RECORD OF" << static_cast<long long>(bytes)
              << "BYTES DOES NOT FIT ITS 4-BYTE MARKER ")
          .write();
      stop_with(DRAVIK_EXIT_IO);
    }
    marker_ = static_cast<int32_t>(bytes);
    put(&marker_, sizeof marker_);
  }
  void end() { put(&marker_, sizeof marker_); }
  void put(const void* p, size_t n) { ok_ = ok_ && std::fwrite(p, 1, n, f_) == n; }

  // Rows r1..r2 of a(ld, n), entity after entity, in records of at most kChunk entities.
  template <class T>
  void block(const T* a, int ld, int r1, int r2, int n) {
    const int64_t rows = r2 - r1 + 1;
    for (int64_t first = 1; first <= n; first += kChunk) {
      const int64_t last = first + kChunk - 1 < n ? first + kChunk - 1 : n;
      begin((last - first + 1) * rows * static_cast<int64_t>(sizeof(T)));
      for (int64_t e = first; e <= last; ++e) put(a + ld * (e - 1) + (r1 - 1), rows * sizeof(T));
      end();
    }
  }
  bool ok() const { return ok_; }

 private:
  FILE* f_;
  const char* who_;
  int32_t marker_ = 0;
  bool ok_ = true;
};

// ---- Text lines under an edit sequence ----

struct Edit {
  char kind;  // 'I', 'E', 'F' or 'X'
  int w, d;
};

// Items take the data descriptors in order; a blank skip is written when the next item
// reaches it. Items past the sequence keep its last data descriptor.
class EditLine {
 public:
  template <size_t N>
  explicit EditLine(const Edit (&seq)[N]) : seq_(seq), n_(N) {}
  EditLine& operator<<(long long v) {
    const Edit& e = next();
    s_ += ffmt::I(v, e.w);
    return *this;
  }
  EditLine& operator<<(int v) { return *this << static_cast<long long>(v); }
  EditLine& operator<<(double v) {
    const Edit& e = next();
    s_ += e.kind == 'F' ? ffmt::F(v, e.w, e.d) : ffmt::E(v, e.w, e.d);
    return *this;
  }
  void write(FILE* f, bool& ok) const {
    ok = ok && std::fputs(s_.c_str(), f) >= 0 && std::fputc('\n', f) != EOF;
  }

 private:
  const Edit& next() {
    while (k_ < n_ && seq_[k_].kind == 'X') s_ += ffmt::X(seq_[k_++].w);
    if (k_ < n_) last_ = k_++;
    return seq_[last_];
  }
  const Edit* seq_;
  size_t n_, k_ = 0, last_ = 0;
  std::string s_;
};

// The edit sequences of the text domain file.
constexpr Edit kHeaderValues[] = {{'I', 6, 0}, {'I', 6, 0}, {'I', 6, 0}, {'I', 6, 0}, {'I', 6, 0},
                                  {'I', 6, 0}, {'I', 6, 0}, {'I', 6, 0}, {'I', 6, 0}};
constexpr Edit kSizes[] = {{'I', 10, 0}, {'I', 10, 0}, {'I', 10, 0}, {'E', 16, 8}, {'I', 10, 0}};
constexpr Edit kElementLine[] = {{'I', 10, 0}, {'I', 10, 0}, {'I', 10, 0}, {'I', 10, 0},
                                 {'I', 10, 0}, {'X', 2, 0},  {'I', 10, 0}, {'I', 10, 0},
                                 {'I', 10, 0}, {'I', 10, 0}, {'I', 10, 0}, {'I', 10, 0},
                                 {'I', 10, 0}, {'I', 10, 0}, {'I', 3, 0},  {'I', 3, 0},
                                 {'I', 3, 0},  {'I', 3, 0},  {'I', 10, 0}, {'I', 3, 0}};
constexpr Edit kCoordinateLine[] = {{'I', 10, 0}, {'E', 23, 15}, {'E', 23, 15}, {'E', 23, 15}};
constexpr Edit kValueLine[] = {{'I', 10, 0}, {'E', 16, 8}, {'E', 16, 8}, {'E', 16, 8}, {'E', 16, 8},
                               {'E', 16, 8}, {'E', 11, 3}, {'E', 11, 3}, {'E', 11, 3}, {'E', 16, 8},
                               {'E', 16, 8}, {'E', 16, 8}, {'E', 16, 8}, {'E', 16, 8}};
constexpr Edit kBoundaryLine[] = {
    {'I', 10, 0}, {'I', 3, 0}, {'I', 8, 0}, {'I', 3, 0}, {'I', 8, 0},  {'I', 5, 0},  {'F', 15, 4},
    {'F', 15, 4}, {'F', 9, 4}, {'F', 9, 4}, {'F', 9, 4}, {'E', 12, 3}, {'E', 12, 3}, {'E', 12, 3}};

// ---- Domain files ----

struct DomainArrays {
  int nfrun, ndimn, nnode, nremi, nconi, nconr, neqns, netot, netur, nttur, nedia, ntdia, ntype,
      nspec, nuadv, nvisc, nblock, npoin, nelem, nboun;
  const int *intmat, *inreme, *lemat, *bconi;
  const double *bconr, *coord, *unkno, *untur, *udiag;
  int itime;
  double time;
  int ifull, ndump;
};

// What both forms derive from the arguments.
struct DomainLayout {
  int kblock, nequr, iburn, iturb, idiag, kspe0, kuad0;
  DomainLayout(const DomainArrays& a, bool formatted)
      : kblock(a.nblock >= 0    ? 0
               : a.nblock == -1 ? -1
                                : -2),
        nequr(a.neqns + a.ndimn),
        iburn(a.ntype == 6 ? 4 : 0),
        iturb(a.nvisc == 4 || (formatted && (a.nvisc == 40 || a.nvisc == 41)) ? a.netur : 0),
        idiag(a.nedia > 1 ? a.nedia : 0),
        kspe0(a.ntype == 2                   ? 13
              : a.ntype >= 3 && a.ntype <= 5 ? 12
                                             : 18),
        kuad0(kspe0 + a.nspec) {}
};

// Rows read from a table must lie inside its leading dimension.
void check_rows(const char* who, const char* table, int last, int ld) {
  if (last <= ld) return;
  (Line() << "  ## ERROR: " << who << ": ROW" << last << "OF" << table << "BEYOND ITS" << ld
          << "ROWS ")
      .write();
  stop_vik();
}

void check_domain(const char* who, const DomainArrays& a, const DomainLayout& l) {
  check_rows(who, "unkno", l.nequr, a.netot);
  if (a.ntype == 6) check_rows(who, "unkno", 17, a.netot);
  if (a.nspec != 0) check_rows(who, "unkno", l.kspe0 + a.nspec - 1, a.netot);
  if (a.nuadv != 0) check_rows(who, "unkno", l.kuad0 + a.nuadv - 1, a.netot);
  if (l.iturb != 0) check_rows(who, "untur", a.netur, a.nttur);
  if (l.idiag != 0) check_rows(who, "udiag", a.nedia, a.ntdia);
}

// Opens the domain file on its channel; its name for the messages.
std::string open_domain(const DomainArrays& a, const DomainLayout& l, int iform) {
  const int unit = kDomainChannel;
  restopen(&unit, &a.ndump, &iform, &l.kblock, &a.nfrun);
  return flow_channel_name(unit);
}

void finish_domain(const std::string& name, bool ok, const char* stars, const char* done) {
  if (!ok) drop_flow_channel(kDomainChannel);
  if (!ok || !close_flow_channel(kDomainChannel)) raise_write_failure(name.c_str());
  for (const char* s : {stars, done, stars}) (Line() << s).write();
}

void write_unformatted(const DomainArrays& a) {
  const DomainLayout l(a, false);
  check_domain("OUFIELU", a, l);
  const std::string name = open_domain(a, l, 1);
  Records r(flow_channel(kDomainChannel), "OUFIELU");
  const int32_t head[8] = {1, a.nremi, 1, a.nspec, a.nuadv, l.iburn, l.iturb, l.idiag};
  r.begin(sizeof head);
  r.put(head, sizeof head);
  r.end();
  const int32_t counts[3] = {a.nelem, a.npoin, a.nboun};
  const int32_t itime = a.itime;
  r.begin(sizeof counts + sizeof a.time + sizeof itime);
  r.put(counts, sizeof counts);
  r.put(&a.time, sizeof a.time);
  r.put(&itime, sizeof itime);
  r.end();
  if (a.ifull != 0 && a.nelem > 0) {
    r.block(a.intmat, a.nnode, 1, a.nnode, a.nelem);
    if (a.nremi != 0) r.block(a.inreme, a.nremi, 1, a.nremi, a.nelem);
    r.block(a.lemat, 1, 1, 1, a.nelem);
  }
  if (a.ifull != 0) r.block(a.coord, a.ndimn, 1, a.ndimn, a.npoin);
  r.block(a.unkno, a.netot, 1, l.nequr, a.npoin);
  if (a.ntype == 6)
    for (int j = 12; j <= 17; ++j) r.block(a.unkno, a.netot, j, j, a.npoin);
  if (a.nspec != 0) r.block(a.unkno, a.netot, l.kspe0, l.kspe0 + a.nspec - 1, a.npoin);
  if (a.nuadv != 0) r.block(a.unkno, a.netot, l.kuad0, l.kuad0 + a.nuadv - 1, a.npoin);
  if (l.iturb != 0) r.block(a.untur, a.nttur, 1, a.netur, a.npoin);
  if (l.idiag != 0) r.block(a.udiag, a.ntdia, 1, a.nedia, a.npoin);
  if (a.ifull != 0 && a.nboun > 0) {
    r.block(a.bconi, a.nconi, 1, a.nconi, a.nboun);
    r.block(a.bconr, a.nconr, 1, a.nconr, a.nboun);
  }
  finish_domain(name, r.ok(), " ********************************************",
                " finished writing out unformatted domain file");
}

void write_formatted(const DomainArrays& a) {
  const DomainLayout l(a, true);
  // A flow type without layout is refused before the file is begun.
  if (a.ntype > 6) {
    (Line() << " error in sub oufielf, ntype= " << a.ntype).write();
    (Line() << " undefined ==> stopped").write();
    stop_vik();
  }
  check_domain("OUFIELF", a, l);
  const std::string name = open_domain(a, l, 0);
  FILE* f = flow_channel(kDomainChannel);
  bool ok = true;
  auto text = [&](const char* s) {
    ok = ok && std::fputs(s, f) >= 0 && std::fputc('\n', f) != EOF;
  };
  const auto x = table(a.coord, a.ndimn);
  const auto u = table(a.unkno, a.netot);
  // A value line: the point number, then rows r1..r2 of table t at point ip.
  auto values = [&](const DynTable<const double>& t, int ip, std::initializer_list<int> rows) {
    EditLine line(kValueLine);
    line << ip;
    for (auto r = rows.begin(); r != rows.end(); r += 2)
      for (int j = r[0]; j <= r[1]; ++j) line << t(j, ip);
    line.write(f, ok);
  };
  text(" iremi imate ispec iuadv iburn iturb idiag");
  EditLine head(kHeaderValues);
  for (int v : {a.nremi, 1, a.nspec, a.nuadv, l.iburn, l.iturb, l.idiag}) head << v;
  head.write(f, ok);
  text(" nelem npoin nboun        time      itime");
  EditLine sizes(kSizes);
  sizes << a.nelem << a.npoin << a.nboun << a.time << a.itime;
  sizes.write(f, ok);
  if (a.ifull != 0) {
    text(" interdependency matrix intmat");
    for (int ie = 1; ie <= a.nelem; ++ie) {
      EditLine line(kElementLine);
      line << ie;
      for (int k = 1; k <= a.nnode; ++k) line << a.intmat[a.nnode * (ie - 1) + k - 1];
      for (int k = 1; k <= a.nremi; ++k) line << a.inreme[a.nremi * (ie - 1) + k - 1];
      line << a.lemat[ie - 1];
      line.write(f, ok);
    }
    text(" coordinates of the nodes");
    for (int pass = 0; pass < 2; ++pass)
      for (int ip = 1; ip <= a.npoin; ++ip) {
        EditLine line(kCoordinateLine);
        line << ip;
        for (int k = 1; k <= a.ndimn; ++k) line << x(k, ip);
        line.write(f, ok);
      }
  }
  text(" values for the unknowns and grid velocity");
  for (int ip = 1; ip <= a.npoin; ++ip) {
    if (a.ntype == 6) {
      values(u, ip, {1, l.nequr, 12, 17});
    } else {
      values(u, ip, {1, l.nequr});
    }
  }
  if (a.nspec != 0) {
    text(" values for the extra unknowns advected");
    for (int ip = 1; ip <= a.npoin; ++ip) values(u, ip, {l.kspe0, l.kspe0 + a.nspec - 1});
  }
  if (a.nuadv != 0) {
    text(" values for the extra unknowns advected");
    for (int ip = 1; ip <= a.npoin; ++ip) values(u, ip, {l.kuad0, l.kuad0 + a.nuadv - 1});
  }
  if (l.iturb != 0) {
    text(" values for the turbulence variables");
    for (int ip = 1; ip <= a.npoin; ++ip) values(table(a.untur, a.nttur), ip, {1, a.netur});
  }
  if (l.idiag != 0) {
    text(" values for the diagnostics variables");
    for (int ip = 1; ip <= a.npoin; ++ip) values(table(a.udiag, a.ntdia), ip, {1, a.nedia});
  }
  if (a.ifull != 0) {
    text(" boundary conditions");
    for (int ib = 1; ib <= a.nboun; ++ib) {
      EditLine line(kBoundaryLine);
      for (int k = 1; k <= a.nconi; ++k) line << a.bconi[a.nconi * (ib - 1) + k - 1];
      for (int k = 1; k <= a.nconr; ++k) line << a.bconr[a.nconr * (ib - 1) + k - 1];
      const int ip = a.bconi[a.nconi * (ib - 1)];
      for (int k = 1; k <= a.ndimn; ++k) line << (ip >= 1 && ip <= a.npoin ? x(k, ip) : 0.0);
      line.write(f, ok);
    }
  }
  finish_domain(name, ok, " ******************************************",
                " finished writing out formatted domain file");
}

template <class Write>
void write_domain(const DomainArrays& a, Write&& write) {
  run_entry([&] { write(a); }, [] { drop_flow_channel(kDomainChannel); });
}

}  // namespace

bool open_flow_channel(int iunit, const char* name) { return open_channel(iunit, name); }

FILE* flow_channel(int iunit) {
  const Channel* c = find_channel(iunit);
  return c != nullptr ? c->file : nullptr;
}

bool close_flow_channel(int iunit) {
  Channel* c = find_channel(iunit);
  if (c == nullptr) return false;
  const bool written = std::fflush(c->file) == 0 && std::ferror(c->file) == 0;
  return release(*c, written);
}

void drop_flow_channel(int iunit) {
  if (Channel* c = find_channel(iunit)) release(*c, false);
}

const char* flow_channel_name(int iunit) {
  const Channel* c = find_channel(iunit);
  return c != nullptr ? c->name.c_str() : "";
}

}  // namespace dravik::detail

using dravik::detail::kNameLen;
using Line = dravik::ffmt::List;

namespace {

// The arguments of both domain writers as their record.
dravik::detail::DomainArrays domain_of(
    const int* nfrun, const int* ndimn, const int* nnode, const int* nremi, const int* nconi,
    const int* nconr, const int* neqns, const int* netot, const int* netur, const int* nttur,
    const int* nedia, const int* ntdia, const int* ntype, const int* nspec, const int* nuadv,
    const int* nvisc, const int* nblock, const int* npoin, const int* nelem, const int* nboun,
    const int* intmat, const int* inreme, const int* lemat, const int* bconi, const double* bconr,
    const double* coord, const double* unkno, const double* untur, const double* udiag,
    const int* itime, const double* time, const int* ifull, const int* ndump) {
  return {.nfrun = *nfrun,
          .ndimn = *ndimn,
          .nnode = *nnode,
          .nremi = *nremi,
          .nconi = *nconi,
          .nconr = *nconr,
          .neqns = *neqns,
          .netot = *netot,
          .netur = *netur,
          .nttur = *nttur,
          .nedia = *nedia,
          .ntdia = *ntdia,
          .ntype = *ntype,
          .nspec = *nspec,
          .nuadv = *nuadv,
          .nvisc = *nvisc,
          .nblock = *nblock,
          .npoin = *npoin,
          .nelem = *nelem,
          .nboun = *nboun,
          .intmat = intmat,
          .inreme = inreme,
          .lemat = lemat,
          .bconi = bconi,
          .bconr = bconr,
          .coord = coord,
          .unkno = unkno,
          .untur = untur,
          .udiag = udiag,
          .itime = *itime,
          .time = *time,
          .ifull = *ifull,
          .ndump = *ndump};
}

}  // namespace

extern "C" {

void nameleng(const char* string, int* namelen) { *namelen = dravik::detail::text_length(string); }

void formfname(char* fname, const char* name, const int* iproc, const int* nproc,
               const int* nfrun) {
  // The name is built in a string: an exit unwinds it before the jump.
  dravik::run_entry([&] {
    int n = dravik::detail::text_length(name);
    std::string out(name, static_cast<size_t>(n));
    if (*nproc >= 2) {
      // The suffix has four digits: another process number would not name its own file.
      if (*iproc < 0 || *iproc > 9999) {
        (Line() << "  ## ERROR: FORMFNAME: PROCESS NUMBER" << *iproc << "OUTSIDE 0 TO 9999 ")
            .write();
        dravik::detail::stop_with(DRAVIK_EXIT_USAGE);
      }
      char suffix[8];
      std::snprintf(suffix, sizeof suffix, ".p%04d", *iproc);
      out += suffix;
    }
    if (*nfrun >= 1) {
      // One digit: runs 10 and above would all write the same file.
      if (*nfrun > 9) {
        (Line() << "  ## ERROR: FORMFNAME: RUN NUMBER" << *nfrun << "HAS MORE THAN ONE DIGIT ")
            .write();
        dravik::detail::stop_with(DRAVIK_EXIT_USAGE);
      }
      out += '.';
      out += static_cast<char>('0' + *nfrun);
    }
    if (out.size() > static_cast<size_t>(kNameLen)) {
      (Line() << "  ## ERROR: FORMFNAME: NAME LONGER THAN 80 CHARACTERS ").write();
      (Line() << " " << out.c_str()).write();
      dravik::detail::stop_with(DRAVIK_EXIT_USAGE);
    }
    std::memset(fname, ' ', kNameLen);
    std::memcpy(fname, out.data(), out.size());
  });
}

void restopen(const int* iunit, const int* ndump, const int* iform, const int* iftyp,
              const int* nfrun) {
  dravik::run_entry([&] {
    if (*iftyp < -2 || *iftyp > 16) {
      (Line() << " error in sub restopen, iftyp= " << *iftyp).write();
      (Line() << " not defined ==> stopped").write();
      stop_vik();
    }
    std::string base;
    if (!dravik::detail::base_name(*iftyp, *ndump, base)) {
      (Line() << " error in sub restopen, ndump= " << *ndump).write();
      (Line() << " not defined ==> stopped").write();
      stop_vik();
    }
    if (*iform != 0 && *iform != 1) {
      (Line() << " error in sub restopen, iform= " << *iform << " not defined ==> stopped").write();
      stop_vik();
    }
    char name[kNameLen], full[kNameLen + 1];
    std::memset(name, ' ', kNameLen);
    std::memcpy(name, base.data(), base.size());
    const bool suffix = dravik::detail::with_process_suffix(*iftyp);
    const int iproc = suffix ? mpp_info.iproc : 0, nproc = suffix ? mpp_info.nproc : 0;
    formfname(full, name, &iproc, &nproc, nfrun);
    full[dravik::detail::text_length(full)] = '\0';
    if (!dravik::detail::open_channel(*iunit, full)) {
      (Line() << "  ## ERROR: RESTOPEN: CANNOT OPEN FILE " << full).write();
      dravik::raise_write_failure(full);
    }
  });
}

void oufielu(const int* nfrun, const int* ndimn, const int* nnode, const int* nremi,
             const int* nconi, const int* nconr, const int* neqns, const int* netot,
             const int* netur, const int* nttur, const int* nedia, const int* ntdia,
             const int* ntype, const int* nspec, const int* nuadv, const int* nvisc,
             const int* nblock, const int* npoin, const int* nelem, const int* nboun,
             const int* intmat, const int* inreme, const int* lemat, const int* bconi,
             const double* bconr, const double* coord, const double* unkno, const double* untur,
             const double* udiag, const int* itime, const double* time, const int* ifull,
             const int* ndump) {
  dravik::detail::write_domain(
      domain_of(nfrun, ndimn, nnode, nremi, nconi, nconr, neqns, netot, netur, nttur, nedia, ntdia,
                ntype, nspec, nuadv, nvisc, nblock, npoin, nelem, nboun, intmat, inreme, lemat,
                bconi, bconr, coord, unkno, untur, udiag, itime, time, ifull, ndump),
      dravik::detail::write_unformatted);
}

void oufielf(const int* nfrun, const int* ndimn, const int* nnode, const int* nremi,
             const int* nconi, const int* nconr, const int* neqns, const int* netot,
             const int* netur, const int* nttur, const int* nedia, const int* ntdia,
             const int* ntype, const int* nspec, const int* nuadv, const int* nvisc,
             const int* nblock, const int* npoin, const int* nelem, const int* nboun,
             const int* intmat, const int* inreme, const int* lemat, const int* bconi,
             const double* bconr, const double* coord, const double* unkno, const double* untur,
             const double* udiag, const int* itime, const double* time, const int* ifull,
             const int* ndump) {
  dravik::detail::write_domain(
      domain_of(nfrun, ndimn, nnode, nremi, nconi, nconr, neqns, netot, netur, nttur, nedia, ntdia,
                ntype, nspec, nuadv, nvisc, nblock, npoin, nelem, nboun, intmat, inreme, lemat,
                bconi, bconr, coord, unkno, untur, udiag, itime, time, ifull, ndump),
      dravik::detail::write_formatted);
}

}  // extern "C"
