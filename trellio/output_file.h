/* Output files that appear whole or not at all. A file is written under a temporary name in
   the folder of the file it replaces and renamed over it once complete, so that an interrupted
   run or a full disk never leaves a partial file under the requested name. A name that
   already holds something other than a regular file (a device, a pipe) is written in place:
   it cannot be replaced, and a partial write there leaves nothing behind. */
#ifndef TRELLIO_OUTPUT_FILE_H
#define TRELLIO_OUTPUT_FILE_H

#include <stdint.h>
#include <stdio.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Longest path held, the terminating NUL included (Linux's PATH_MAX). */
enum { ZmfPthSiz = 4096 };

/* One output being written. */
typedef struct {
  int slot;               /* entry in the table of pending files, -1 when none */
  char TgtNam[ZmfPthSiz]; /* the file replaced at the end (a symbolic link resolved) */
  char TmpNam[ZmfPthSiz]; /* the temporary file; empty when written in place */
  int64_t NmbVer, NmbTet; /* what a mesh file holds, set before the close; -1 for no mesh */
} ZmfOutSct;

/* Files replaced together: those this thread completes between ZmfOpenSet and ZmfCloseSet
   keep their temporary names until ZmfCloseSet(1) puts every one under its name (1) or, when
   one cannot be put, none (0, errno set, ZmfSetFailure naming that file). ZmfCloseSet(0), or
   a new ZmfOpenSet, drops them. ZmfOpenSet gives 0 when it has no memory. */
int ZmfOpenSet(void);
int ZmfCloseSet(int commit);

/* With on 1, the files this thread opens for writing while its set is open replace a link
   planted at their name instead of writing into the file it leads to (a file named after
   another, the metric beside a mesh, is that name's own); with 0 they write through links, as
   every file outside a set does. Returns the setting before, or -1 (nothing set) when no set is
   open on the thread. */
int ZmfReplaceLinks(int on);
const char* ZmfSetFailure(void);

#ifdef __cplusplus
}

namespace dravik::detail {

// Opens `name` for writing with the stdio `mode` ("w" or "wb"); null (errno set, nothing
// created) on failure.
FILE* open_output(ZmfOutSct* out, const char* name, const char* mode);
// Closes `f` and, when `ok` and every write reached the file, puts it under its name:
// true. Otherwise nothing is left under the name, nor any temporary file: false.
bool commit_output(ZmfOutSct* out, FILE* f, bool ok);
// Closes `f` and drops what was written.
void abort_output(ZmfOutSct* out, FILE* f);

// While one lives on a thread whose output set is open, the files that thread opens for writing
// replace a link planted at their name instead of writing into the file it leads to
// (ZmfReplaceLinks).
class LinkReplacingScope {
 public:
  LinkReplacingScope() : outer_(ZmfReplaceLinks(1)) {}
  ~LinkReplacingScope() {
    if (outer_ >= 0) ZmfReplaceLinks(outer_);
  }
  LinkReplacingScope(const LinkReplacingScope&) = delete;
  LinkReplacingScope& operator=(const LinkReplacingScope&) = delete;

 private:
  int outer_;
};

// A folder of work files a run makes and removes at its end: while published, the handlers
// that drop the pending files (ZmfDropPendingFiles) remove it with the files it holds (it
// holds no folder). The slot to release, -1 when none is free (then it is only missed by a
// handler).
int publish_work_folder(const char* dir);
void release_work_folder(int slot);

// The outputs of one run, replaced together. While a set is open on a thread, a file that
// commit_output completes on that thread keeps its temporary name (a signal handler still
// removes it); commit() then puts every file of the set under its name, or none of them.
// A set dropped uncommitted (its destructor) removes what it holds. Opening a set while
// another is open on the thread drops the other: its commit() then fails.
class OutputSet {
 public:
  OutputSet();
  ~OutputSet();
  OutputSet(const OutputSet&) = delete;
  OutputSet& operator=(const OutputSet&) = delete;
  // True when every file is under its name. Otherwise no name has changed and no temporary
  // file is left: false, errno set and failed() naming the file that could not be put.
  bool commit();
  const char* failed() const { return failed_; }
  // The temporary file that holds the completed output `name` until commit(), so that it can be
  // read back before it replaces anything; null when the set holds no such file.
  const char* pending(const char* name) const;
  // ZmfReplaceLinks, for the files of the set opened from now on.
  bool replace_links(bool on) {
    const bool before = replace_links_;
    replace_links_ = on;
    return before;
  }
  bool replaces_links() const { return replace_links_; }

 private:
  char failed_[ZmfPthSiz] = "";
  bool replace_links_ = false;
};

}  // namespace dravik::detail
#endif

#endif
