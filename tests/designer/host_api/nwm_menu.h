/* Menus of the host's window library; generated programs include it and call nothing of it. */
