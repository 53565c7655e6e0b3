/* A stand-in for ffmpeg.exe in make check-windows, telling what the capture
 * tool handed it: CRT descriptor 5 (the chapters) is read to its end first,
 * as ffmpeg reads it, and counted; standard input (the frames) is copied into
 * the file named by the last argument; CRT descriptor 3 (the soundtrack) is
 * read to its end and counted; the other arguments, one a line, then
 * "chapters BYTES" and "audio BYTES" go to the file named by
 * GLOWTESSERA_STAND_IN_REPORT. GLOWTESSERA_STAND_IN_EXIT makes
 * it exit at once with that status, reading nothing. */
#include <fcntl.h>
#include <io.h>
#include <stdio.h>
#include <stdlib.h>

/* Bytes read from fd until its end, each passed on to to unless it is null;
 * -1 when fd is not open. */
static long long drain(int fd, FILE* to) {
  static char buffer[65536];
  long long total = 0;
  int got;
  if (_setmode(fd, _O_BINARY) < 0) return -1; /* as ffmpeg does for pipe: */
  while ((got = _read(fd, buffer, sizeof buffer)) > 0) {
    if (to) fwrite(buffer, 1, (size_t)got, to);
    total += got;
  }
  return got < 0 ? -1 : total;
}

int main(int argc, char** argv) {
  const char* status = getenv("GLOWTESSERA_STAND_IN_EXIT");
  const char* reportPath = getenv("GLOWTESSERA_STAND_IN_REPORT");
  FILE* video;
  FILE* report;
  long long audio;
  long long chapters;
  int i;
  if (status) return atoi(status);
  if (argc < 2 || !reportPath) return 100;
  chapters = drain(5, NULL);
  video = fopen(argv[argc - 1], "wb");
  if (!video) return 101;
  drain(0, video);
  audio = drain(3, NULL);
  fclose(video);
  report = fopen(reportPath, "wb");
  if (!report) return 102;
  for (i = 1; i < argc - 1; ++i) fprintf(report, "%s\n", argv[i]);
  fprintf(report, "chapters %lld\naudio %lld\n", chapters, audio);
  fclose(report);
  return 0;
}
