/* Resources and windows of the host's window library, as generated programs call them. */
#include "nwm_msg.h"
enum { HP_SET_CHECK = 1, HP_SPIN_VALUE = 2, HP_DATETIME_DATE = 3 };
/* Declarations are enough: the tests run gcc with -fsyntax-only, which never links. */
int ctLoadRes(const char *file);
int ctRunForm(int res, const char *form, int flags);
short ctGetDlgItem(int res, int form, const char *name);
void ctFreeRes(int res);
void cwFocus(short h);
void cwRefresh(short h);
void cwClose(short h);
/* The handler takes its message by value and returns nothing; a handler of another type draws a
   warning, which -Werror turns into a failure. */
void cwProcedure(int flags, short h, int event, int data, void (*handler)(NWM_MSG));
void cwReadText(short h, int size, char *text);
void cwWriteText(short h, const char *text);
short cwGet(short h, int property);
void cwSet(short h, int property, short value);
void cwGetIndex(short h, short *index, short *count);
void cwSetIndex(short h, short index);
