// manpage -- writes the manual page facet.1 from the usage table that `facet --help` prints.
// The build runs it: manpage OUT.1 DATE
#include <cstdio>
#include "scene/id.h"
#include "shell/usage.h"

int main(int argc, char **argv)
{
    if (argc != 3) {
        std::fputs("usage: manpage OUT.1 DATE\n", stderr);
        return 1;
    }
    FILE *fp = std::fopen(argv[1], "w");
    if (!fp) {
        std::perror(argv[1]);
        return 1;
    }
    facet::usageman(fp, facet::idversion, argv[2]);
    return std::fclose(fp) == 0 ? 0 : 1;
}
