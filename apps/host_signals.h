/* The signals a shell, a pipe or a limit sends to the host programs (dravik, ruzarezo), and the
 * standard streams it may leave closed. */
#pragma once

/* A reader of the standard streams that stops early (`| head`) and a file size limit make
 * writes fail instead of ending the program: the run goes on, a failed output write ends it
 * with its code. An interruption (SIGTERM, SIGINT, SIGHUP, SIGQUIT), and every other signal
 * whose default ends the process and that the caller left at its default (SIGALRM, SIGUSR1,
 * SIGXCPU, the real-time signals, ...), drops the outputs being written, then ends the program
 * as the signal would have; one the caller ignores stays ignored. */
void host_signals(void);

/* A standard stream the caller closed (`>&-`, a daemon) is opened onto /dev/null, so that no
 * file the program opens later takes its descriptor and receives what is printed. Called first
 * in main. */
void host_standard_streams(void);
