/* Messages and event codes of the host's window library. */
#ifndef NWM_MSG_H
#define NWM_MSG_H
typedef struct { int event; int window; } NWM_MSG;
enum { wEVENT_KeyScan = 17, wEVENT_KeyDown = 18, wEVENT_KeyUp = 20, wEVENT_KeyPress = 24,
  wEVENT_Click = 33, wEVENT_Context = 34, wEVENT_Resize = 49, wEVENT_GotFocus = 65,
  wEVENT_Terminate = 66, wEVENT_Change = 68, wEVENT_LostFocus = 72, wEVENT_Scroll = 129,
  wEVENT_MciEnd = 256, wEVENT_Timer = 257 };
#endif
