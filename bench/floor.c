/* floor: what a conversion costs that does no work but its input and output, for bench/run.py.
 *
 *   floor INPUT PLAN [INPUT PLAN ...]
 *
 * For each pair it reads INPUT as varnex-cli reads it (pread, 1 MiB at a time, to its end) and
 * writes the bytes of the files PLAN lists from memory, as it goes (the output's share of each
 * piece read), opening, locking, renaming and flushing them as varnex-cli's run did: bench/run.py
 * writes the plan from the tree that run left and the flushes it made (counted by strace). A
 * program that formats its records cannot be faster, so its time over the floor's is what the
 * formatting and its own overheads cost.
 *
 * PLAN holds one item a line, in this order:
 *   folder PATH             the output folder: made, opened and locked (below) while written
 *   lock NAME               a file in the folder, made and flock()ed at the start, removed at
 *                           the end
 *   manifest SIZE COUNT NAME  a file in the folder written COUNT times (the first at the start,
 *                           one before each new file while they last, the last at the end), each
 *                           time to NAME.new, fsync()ed and renamed over NAME; SIZE bytes the
 *                           last time, as many times fewer before
 *   file SIZE FLAGS NAME    a file of SIZE bytes, in the folder (O_EXCL) or, with no folder, a
 *                           path (created or truncated); FLAGS "-" or letters: s, fsync()ed on
 *                           its own at the end; l, flock()ed while written
 *   syncfs COUNT            syncfs() on the folder's file system at the end, COUNT times
 *   folder-syncs COUNT      fsync() of the folder at the end, COUNT times (the last one after the
 *                           last manifest); with no folder, of the folder that holds the file
 *
 * Exits 0, or 1 with a message naming the file and the reason.
 */
#define _GNU_SOURCE
#include <errno.h>
#include <fcntl.h>
#include <stdarg.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

enum { kReadPiece = 1 << 20, kWritePiece = 256 << 10, kNameMost = 4096 };

struct PlannedFile {
  int64_t size;
  int sync;
  int lock;
  char* name;
};

struct Plan {
  char folder[kNameMost];
  char lock[kNameMost];
  char manifest[kNameMost];
  int64_t manifestSize;
  long manifestWrites;
  long syncfsCount;
  long folderSyncs;
  struct PlannedFile* files;
  size_t fileCount;
};

static char writePiece[kWritePiece];

static void Fail(const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  fputs("floor: ", stderr);
  vfprintf(stderr, format, arguments);
  fputc('\n', stderr);
  va_end(arguments);
  exit(1);
}

static void FailOn(const char* what, const char* path) {
  Fail("%s %s: %s", what, path, strerror(errno));
}

/* The text after `keyword` and one space at the start of `line`, without the line end; NULL
 * when the line does not start so. */
static char* After(char* line, const char* keyword) {
  const size_t length = strlen(keyword);
  if (strncmp(line, keyword, length) != 0 || line[length] != ' ')
    return NULL;
  char* rest = line + length + 1;
  rest[strcspn(rest, "\r\n")] = '\0';
  return rest;
}

/* Reads a count, then a space or the end, from `*text`; advances it. */
static int ReadNumber(char** text, long long* value) {
  char* end = NULL;
  errno = 0;
  *value = strtoll(*text, &end, 10);
  if (end == *text || errno != 0 || *value < 0 || (*end != ' ' && *end != '\0'))
    return 0;
  *text = *end == ' ' ? end + 1 : end;
  return 1;
}

/* Reads the flags of a file, then a space, from `*text`; advances it. */
static int ReadFlags(char** text, int* sync, int* lock) {
  const size_t length = strcspn(*text, " ");
  if (length == 0 || (*text)[length] != ' ' || strspn(*text, "-sl") != length)
    return 0;
  *sync = memchr(*text, 's', length) != NULL;
  *lock = memchr(*text, 'l', length) != NULL;
  *text += length + 1;
  return 1;
}

static void AddFile(struct Plan* plan, size_t* room, long long size, int sync, int lock,
                    const char* name) {
  if (plan->fileCount == *room) {
    *room = *room == 0 ? 64 : 2 * *room;
    plan->files = realloc(plan->files, *room * sizeof *plan->files);
    if (plan->files == NULL)
      Fail("out of memory");
  }
  struct PlannedFile* file = &plan->files[plan->fileCount++];
  file->size = size;
  file->sync = sync;
  file->lock = lock;
  file->name = strdup(name);
  if (file->name == NULL)
    Fail("out of memory");
}

// A name of the plan into one of its kNameMost-byte fields; a longer one fails the run rather
// than being cut short.
static void CopyName(char* field, const char* name, const char* path) {
  const size_t length = strlen(name);
  if (length >= kNameMost)
    Fail("%s: a name of more than %d bytes", path, kNameMost - 1);
  memcpy(field, name, length + 1);
}

static void ReadPlan(const char* path, struct Plan* plan) {
  FILE* in = fopen(path, "r");
  if (in == NULL)
    FailOn("cannot open the plan", path);
  memset(plan, 0, sizeof *plan);
  size_t room = 0;
  char line[2 * kNameMost];
  while (fgets(line, sizeof line, in) != NULL) {
    long long first = 0;
    long long second = 0;
    int sync = 0;
    int lock = 0;
    char* rest = NULL;
    if ((rest = After(line, "folder")) != NULL) {
      CopyName(plan->folder, rest, path);
    } else if ((rest = After(line, "lock")) != NULL) {
      CopyName(plan->lock, rest, path);
    } else if ((rest = After(line, "manifest")) != NULL && ReadNumber(&rest, &first) &&
               ReadNumber(&rest, &second) && *rest != '\0') {
      CopyName(plan->manifest, rest, path);
      plan->manifestSize = first;
      plan->manifestWrites = (long)second;
    } else if ((rest = After(line, "file")) != NULL && ReadNumber(&rest, &first) &&
               ReadFlags(&rest, &sync, &lock) && *rest != '\0') {
      AddFile(plan, &room, first, sync, lock, rest);
    } else if ((rest = After(line, "syncfs")) != NULL && ReadNumber(&rest, &first) &&
               *rest == '\0') {
      plan->syncfsCount = (long)first;
    } else if ((rest = After(line, "folder-syncs")) != NULL && ReadNumber(&rest, &first) &&
               *rest == '\0') {
      plan->folderSyncs = (long)first;
    } else if (line[strspn(line, " \t\r\n")] != '\0') {
      Fail("%s: a line it cannot read: %s", path, line);
    }
  }
  fclose(in);
}

static void FreePlan(struct Plan* plan) {
  for (size_t i = 0; i < plan->fileCount; ++i)
    free(plan->files[i].name);
  free(plan->files);
}

/* Writes `size` bytes of the piece in memory to `fd`. */
static void WriteBytes(int fd, int64_t size, const char* name) {
  while (size > 0) {
    const size_t count = size < kWritePiece ? (size_t)size : kWritePiece;
    const ssize_t written = write(fd, writePiece, count);
    if (written < 0 && errno == EINTR)
      continue;
    if (written <= 0)
      FailOn("cannot write", name);
    size -= written;
  }
}

/* The output as it is written: the folder, the file being written, and how far it is. */
struct Output {
  const struct Plan* plan;
  int folder;
  size_t next;         /* the file to open next */
  int current;         /* the file being written, or -1 */
  int64_t currentLeft; /* its bytes still to write */
  long manifestsLeft;  /* manifest writes not yet made */
  int64_t written;     /* bytes of all the files so far */
};

static void WriteManifest(struct Output* out) {
  const struct Plan* plan = out->plan;
  char fresh[kNameMost + 8];
  snprintf(fresh, sizeof fresh, "%s.new", plan->manifest);
  const long made = plan->manifestWrites - out->manifestsLeft + 1;
  unlinkat(out->folder, fresh, 0);
  const int fd = openat(out->folder, fresh, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0)
    FailOn("cannot make", fresh);
  WriteBytes(fd, plan->manifestSize * made / plan->manifestWrites, fresh);
  if (fsync(fd) != 0)
    FailOn("cannot flush", fresh);
  close(fd);
  if (renameat(out->folder, fresh, out->folder, plan->manifest) != 0)
    FailOn("cannot rename", fresh);
  --out->manifestsLeft;
}

static void OpenNextFile(struct Output* out) {
  const struct Plan* plan = out->plan;
  const struct PlannedFile* file = &plan->files[out->next++];
  if (out->current >= 0)
    close(out->current);
  if (out->folder >= 0) {
    if (out->manifestsLeft > 1) /* the last one is written at the end */
      WriteManifest(out);
    out->current = openat(out->folder, file->name, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  } else {
    out->current = open(file->name, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  }
  if (out->current < 0)
    FailOn("cannot make", file->name);
  if (file->lock && flock(out->current, LOCK_EX | LOCK_NB) != 0)
    FailOn("cannot lock", file->name);
  out->currentLeft = file->size;
}

/* Writes the files on up to `target` bytes of them all. */
static void WriteUpTo(struct Output* out, int64_t target) {
  const struct Plan* plan = out->plan;
  while (out->written < target) {
    if (out->current < 0 || out->currentLeft == 0) {
      if (out->next == plan->fileCount)
        return;
      OpenNextFile(out);
    }
    int64_t count = target - out->written;
    if (count > out->currentLeft)
      count = out->currentLeft;
    WriteBytes(out->current, count, plan->files[out->next - 1].name);
    out->currentLeft -= count;
    out->written += count;
  }
}

static void SyncPath(int folder, const char* name) {
  const int fd =
      folder >= 0 ? openat(folder, name, O_RDONLY | O_CLOEXEC) : open(name, O_RDONLY | O_CLOEXEC);
  if (fd < 0 || fsync(fd) != 0)
    FailOn("cannot flush", name);
  close(fd);
}

/* What the run does after its last record: every file on the disk, then the last manifest. */
static void Finish(struct Output* out) {
  const struct Plan* plan = out->plan;
  const char* lastName = plan->fileCount > 0 ? plan->files[plan->fileCount - 1].name : "";
  if (out->current >= 0) {
    if (plan->fileCount > 0 && plan->files[plan->fileCount - 1].sync && fsync(out->current) != 0)
      FailOn("cannot flush", lastName);
    close(out->current);
  }
  for (size_t i = 0; i + 1 < plan->fileCount; ++i) {
    if (plan->files[i].sync)
      SyncPath(out->folder, plan->files[i].name);
  }
  for (long i = 0; i < plan->syncfsCount; ++i) {
    if (syncfs(out->folder) != 0)
      FailOn("cannot flush the file system of", plan->folder);
  }
  if (out->folder < 0) {
    /* A single file's folder, flushed once the file is made. */
    char holder[kNameMost];
    snprintf(holder, sizeof holder, "%s", lastName);
    char* const slash = strrchr(holder, '/');
    if (slash == NULL)
      snprintf(holder, sizeof holder, ".");
    else if (slash == holder)
      slash[1] = '\0';
    else
      *slash = '\0';
    for (long i = 0; i < plan->folderSyncs; ++i)
      SyncPath(-1, holder);
    return;
  }
  for (long i = 0; i < plan->folderSyncs; ++i) {
    if (i == plan->folderSyncs - 1) {
      while (out->manifestsLeft > 0)
        WriteManifest(out);
    }
    if (fsync(out->folder) != 0)
      FailOn("cannot flush", plan->folder);
  }
  while (out->manifestsLeft > 0)
    WriteManifest(out);
}

static void Convert(const char* inputPath, const struct Plan* plan, char* readPiece) {
  const int input = open(inputPath, O_RDONLY | O_CLOEXEC);
  struct stat status;
  if (input < 0 || fstat(input, &status) != 0)
    FailOn("cannot open", inputPath);
  int64_t total = 0;
  for (size_t i = 0; i < plan->fileCount; ++i)
    total += plan->files[i].size;

  struct Output out = {plan, -1, 0, -1, 0, plan->manifestWrites, 0};
  int lock = -1;
  if (plan->folder[0] != '\0') {
    if (mkdir(plan->folder, 0777) != 0)
      FailOn("cannot make the folder", plan->folder);
    out.folder = open(plan->folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (out.folder < 0)
      FailOn("cannot open", plan->folder);
    if (plan->lock[0] != '\0') {
      lock = openat(out.folder, plan->lock, O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
      if (lock < 0 || flock(lock, LOCK_EX | LOCK_NB) != 0)
        FailOn("cannot lock", plan->lock);
    }
    if (out.manifestsLeft > 0)
      WriteManifest(&out);
  }

  int64_t read = 0;
  for (;;) {
    const ssize_t count = pread(input, readPiece, kReadPiece, read);
    if (count < 0 && errno == EINTR)
      continue;
    if (count < 0)
      FailOn("cannot read", inputPath);
    if (count == 0)
      break;
    read += count;
    /* The output's share of the input read so far. */
    const int64_t share =
        read < status.st_size ? (int64_t)((double)total * read / status.st_size) : total;
    WriteUpTo(&out, share);
  }
  WriteUpTo(&out, total);
  while (out.next < plan->fileCount) /* files of no bytes */
    OpenNextFile(&out);
  Finish(&out);
  close(input);
  if (lock >= 0) {
    unlinkat(out.folder, plan->lock, 0);
    close(lock);
  }
  if (out.folder >= 0)
    close(out.folder);
}

int main(int argc, char** argv) {
  if (argc < 3 || argc % 2 == 0) {
    fputs("usage: floor INPUT PLAN [INPUT PLAN ...]\n", stderr);
    return 2;
  }
  memset(writePiece, 'x', sizeof writePiece);
  char* readPiece = malloc(kReadPiece);
  if (readPiece == NULL)
    Fail("out of memory");
  for (int i = 1; i + 1 < argc; i += 2) {
    struct Plan plan;
    ReadPlan(argv[i + 1], &plan);
    Convert(argv[i], &plan, readPiece);
    FreePlan(&plan);
  }
  free(readPiece);
  return 0;
}
