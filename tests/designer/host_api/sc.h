/* The host's system calls as far as generated programs use them. */
#include <stdbool.h>
void snu(void);
