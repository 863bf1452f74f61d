/* The floor for the login benchmark: the least a client can do to make the same round trips
 * as tavi. It replays a script of datagrams recorded from one tavi run, one request at a time,
 * each waiting for its answer, from one UDP socket.
 *
 *   floor_client <receiver address> <script>
 *
 * Each script line is "<port> <answered: 0 or 1> <request bytes in hex>". Prints the datagrams
 * sent and received; ends with status 1 when an answered request gets no answer in a second. */
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <stdio.h>
#include <string.h>
#include <sys/socket.h>
#include <unistd.h>

enum { MAX_DATAGRAM = 65536, ANSWER_WAIT_MS = 1000 };

static int hexValue(int c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

/* Decodes the hex text into bytes; the byte count, or -1 for malformed text. */
static long decodeHex(const char* text, unsigned char* bytes, size_t room) {
    size_t count = 0;
    while (text[0] != '\0' && text[0] != '\n') {
        int high = hexValue(text[0]);
        int low = high < 0 ? -1 : hexValue(text[1]);
        if (low < 0 || count == room) return -1;
        bytes[count++] = (unsigned char)(high << 4 | low);
        text += 2;
    }
    return (long)count;
}

int main(int argc, char** argv) {
    static char line[2 * MAX_DATAGRAM + 64];
    static unsigned char request[MAX_DATAGRAM], answer[MAX_DATAGRAM];
    struct sockaddr_in to;
    long sent = 0, received = 0;
    if (argc != 3) {
        fprintf(stderr, "usage: floor_client <receiver address> <script>\n");
        return 2;
    }
    memset(&to, 0, sizeof to);
    to.sin_family = AF_INET;
    if (inet_pton(AF_INET, argv[1], &to.sin_addr) != 1) {
        fprintf(stderr, "floor_client: not an address: %s\n", argv[1]);
        return 2;
    }
    FILE* script = fopen(argv[2], "r");
    int fd = socket(AF_INET, SOCK_DGRAM, 0);
    if (script == NULL || fd < 0) {
        perror("floor_client");
        return 2;
    }
    while (fgets(line, sizeof line, script) != NULL) {
        unsigned port;
        int answered, skip;
        if (sscanf(line, "%u %d %n", &port, &answered, &skip) != 2 || port > 65535) continue;
        long length = decodeHex(line + skip, request, sizeof request);
        if (length < 0) continue;
        to.sin_port = htons((unsigned short)port);
        if (sendto(fd, request, (size_t)length, 0, (struct sockaddr*)&to, sizeof to) != length) {
            perror("floor_client: sendto");
            return 1;
        }
        ++sent;
        if (!answered) continue;
        struct pollfd watched = {fd, POLLIN, 0};
        if (poll(&watched, 1, ANSWER_WAIT_MS) != 1 || recv(fd, answer, sizeof answer, 0) < 0) {
            fprintf(stderr, "floor_client: no answer on port %u\n", port);
            return 1;
        }
        ++received;
    }
    printf("%ld %ld\n", sent, received);
    close(fd);
    fclose(script);
    return 0;
}
