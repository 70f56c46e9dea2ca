#pragma once
// The platform's print system (CUPS), asked directly: the window hands it one PDF job and learns
// what became of it, since Qt's own print engine drops the answer. Free of any widget; each
// routine returns the message to show, or an empty text when there is nothing to tell.

#include <QString>

// The state of a print queue as the print system reports it.
struct TPrintQueueState {
  bool Found = false;      // the print system knows the queue
  bool Accepting = false;  // it takes new jobs
  bool Stopped = false;    // it holds its jobs until it is started again
  QString Reason;          // why, in the print system's words (state message, else state reasons)
};

TPrintQueueState PrintQueueState(const QString& queue);

// Why a queue turns a job away before it is sent: it is unknown or not accepting jobs.
QString PrintQueueRefusal(const QString& queue);

// Sends a PDF file to a queue as one job titled title; the job's number, or 0 with *error set to
// the message (the queue's name and the print system's reason).
int SubmitPdfJob(const QString& queue, const QString& pdfPath, const QString& title, const QString& media,
                 QString* error);

// What the user is to know about a job sent: that it waits on a stopped queue, or that the print
// system stopped, cancelled or aborted it. Empty while it is on its way or done.
QString PrintJobNotice(const QString& queue, int jobId);
