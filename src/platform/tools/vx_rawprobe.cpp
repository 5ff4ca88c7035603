// The raw decoder's probe (see RawDecoder.h): opens one camera raw file with LibRaw in a process
// of its own, so that a file on which LibRaw itself crashes (an abort or a memory fault while it
// identifies the file) ends this process and not the program that asked.
//
// Usage: vx_rawprobe <file>
// Exit 0 when LibRaw opens the file (identifies the camera and reads the file's structure; the
// pixels are left for the decode itself: unpacking here would read the whole file twice); exit 1
// with LibRaw's status code as the only line on standard output when LibRaw refuses it. Any other
// end (a signal, another exit code, such as a sanitizer's) means LibRaw failed on the file.

#include <libraw/libraw.h>

#include <cstdio>
#include <memory>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: vx_rawprobe <file>\n");
        return 2;
    }
    std::unique_ptr<LibRaw> raw(new LibRaw(LIBRAW_OPTIONS_NONE));
    int status = raw->open_file(argv[1]);
    if (status != LIBRAW_SUCCESS) {
        std::printf("%d\n", status);
        return 1;
    }
    return 0;
}
