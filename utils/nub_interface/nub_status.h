// The status record every operation of the viewer-format interface writes its failure message
// into: the caller owns it and passes it last; a null record only silences the message.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

typedef struct NubInt_Status {
  char ErrMsg[512];  /* the last failure (or warning) */
  char InfoMsg[512]; /* the last file opened or created */
} NubIntStatus;

/* The formatted text into ErrMsg, truncated to 511 characters; nothing for a null record. */
void nub_writestatus(NubIntStatus* status, const char* format, ...)
    __attribute__((format(printf, 2, 3)));
/* text into InfoMsg, copied as is (msg is not a format). */
void nub_writeinfo(NubIntStatus* status, const char* msg, const char* text);

#ifdef __cplusplus
}
#endif
