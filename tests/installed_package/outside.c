/* A C program of someone else's that uses the installed shared library: it
 * must build against the installed C header alone, and answer as the
 * console. */
#include <alembra/alembra.h>
#include <stdio.h>

int main(void) {
    alembra_session* s = NULL;
    const char* reply = NULL;
    double w = 0;
    if (alembra_weigh("H2 O", 4, ALEMBRA_NOTATION_SPACED, &w, NULL) != ALEMBRA_OK || w != 18.01528)
        return 1;
    if (alembra_session_new(&s) != ALEMBRA_OK) return 1;
    alembra_session_start(s, &reply, NULL);
    fputs(reply, stdout);
    alembra_session_feed(s, "Kr", 2, &reply, NULL);
    fputs(reply, stdout);
    alembra_session_free(s);
    return 0;
}
