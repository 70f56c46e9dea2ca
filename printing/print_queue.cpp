/*
 * Talks to the local print system over IPP to hand it a PDF and to explain in words why a job
 * cannot print or is still waiting. Questions about a queue or job go through Ask, whose response
 * is picked apart by StringOf and IntegerOf and turned into a message for the user. An empty
 * message means there is nothing to report. The state of a queue is read afresh at each call, and
 * nothing is cached here.
 */
#include "printing/print_queue.h"

#include <QByteArray>
#include <QFile>
#include <QStringList>

#include <cups/cups.h>

#include <memory>

namespace {

struct TIppDeleter {
  void operator()(ipp_t* message) const { ippDelete(message); }
};
using TIpp = std::unique_ptr<ipp_t, TIppDeleter>;

// The queue's own address, as the print system gives it (a class has another than a printer).
QByteArray QueueUri(const QByteArray& name) {
  if (cups_dest_t* dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, name.constData(), nullptr)) {
    // The option's text belongs to dest, so it is copied into the QByteArray before cupsFreeDests
    // releases it. A missing option gives a null pointer and so an empty array, which leads to the
    // address assembled below.
    QByteArray uri = cupsGetOption("printer-uri-supported", dest->num_options, dest->options);
    cupsFreeDests(1, dest);
    if (!uri.isEmpty()) return uri;
    char assembled[HTTP_MAX_URI];
    httpAssembleURIf(HTTP_URI_CODING_ALL, assembled, sizeof assembled, "ipp", nullptr, "localhost", ippPort(),
                     "/printers/%s", name.constData());
    return assembled;
  }
  return {};
}

// Joins the values of a text attribute with ", ", leaving out empty ones and the keyword "none",
// which IPP sends when there is no reason. Thus "none" alone yields an empty string, and callers
// can test isEmpty() to try another attribute.
QString StringOf(ipp_t* response, const char* name) {
  ipp_attribute_t* attribute = ippFindAttribute(response, name, IPP_TAG_ZERO);
  if (!attribute) return {};
  QStringList values;
  for (int i = 0; i < ippGetCount(attribute); ++i) {
    const QString value = QString::fromUtf8(ippGetString(attribute, i, nullptr));
    if (!value.isEmpty() && value != "none") values << value;
  }
  return values.join(", ");
}

// A missing attribute gives 0, which is no IPP printer or job state, so the comparisons with state
// constants simply fail.
int IntegerOf(ipp_t* response, const char* name) {
  ipp_attribute_t* attribute = ippFindAttribute(response, name, IPP_TAG_ZERO);
  return attribute ? ippGetInteger(attribute, 0) : 0;
}

// One request with a target address and the attributes wanted back; null when it failed.
TIpp Ask(ipp_op_t operation, const char* target, const QByteArray& uri, std::initializer_list<const char*> wanted) {
  ipp_t* request = ippNewRequest(operation);
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, target, nullptr, uri.constData());
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
  ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", int(wanted.size()), nullptr,
                wanted.begin());
  // cupsDoRequest frees the request whether or not it succeeds, so only the response gets an
  // owner.
  TIpp response(cupsDoRequest(CUPS_HTTP_DEFAULT, request, "/"));
  // The successful IPP codes run up to this one, so an answer that merely ignored some attributes
  // is still accepted.
  if (!response || ippGetStatusCode(response.get()) > IPP_STATUS_OK_EVENTS_COMPLETE) return nullptr;
  return response;
}

QString LastError() { return QString::fromUtf8(cupsLastErrorString()); }

// Both values go into one arg() call, so a "%2" inside a queue name is not taken for a
// placeholder.
QString CannotPrint(const QString& queue, const QString& reason) {
  return QString("Cannot print on the printer %1\n%2").arg(queue, reason);
}

// With the reason "Paused" the middle reads "The printer is stopped: Paused."; with none it reads
// "The printer is stopped."
QString WaitsOnStoppedQueue(const QString& queue, const QString& reason) {
  return QString("The print job waits on the printer %1\nThe printer is stopped%2. The job is printed once the "
                 "printer is started again.")
      .arg(queue, reason.isEmpty() ? QString() : ": " + reason);
}

}  // namespace

TPrintQueueState PrintQueueState(const QString& queue) {
  TPrintQueueState state;
  const QByteArray uri = QueueUri(queue.toUtf8());
  if (uri.isEmpty()) return state;
  const TIpp response = Ask(IPP_OP_GET_PRINTER_ATTRIBUTES, "printer-uri", uri,
                            {"printer-state", "printer-state-message", "printer-state-reasons",
                             "printer-is-accepting-jobs"});
  if (!response) return state;
  state.Found = true;
  ipp_attribute_t* accepting = ippFindAttribute(response.get(), "printer-is-accepting-jobs", IPP_TAG_BOOLEAN);
  // A queue that does not report this attribute counts as accepting.
  state.Accepting = !accepting || ippGetBoolean(accepting, 0);
  state.Stopped = IntegerOf(response.get(), "printer-state") == IPP_PSTATE_STOPPED;
  state.Reason = StringOf(response.get(), "printer-state-message");
  if (state.Reason.isEmpty()) state.Reason = StringOf(response.get(), "printer-state-reasons");
  return state;
}

// Returns an empty string when a job may be submitted. A stopped queue is no refusal, since it
// still takes jobs and keeps them waiting.
QString PrintQueueRefusal(const QString& queue) {
  const TPrintQueueState state = PrintQueueState(queue);
  if (!state.Found) return CannotPrint(queue, "The print system does not know this printer (" + LastError() + ").");
  if (!state.Accepting)
    return CannotPrint(queue,
                       "It is not accepting jobs" + (state.Reason.isEmpty() ? QString() : ": " + state.Reason) + '.');
  return {};
}

int SubmitPdfJob(const QString& queue, const QString& pdfPath, const QString& title, const QString& media,
                 QString* error) {
  const QByteArray mediaKey = media.toUtf8();
  // The option only points into mediaKey, which must therefore outlive the print call.
  cups_option_t options[] = {{const_cast<char*>("media"), const_cast<char*>(mediaKey.constData())}};
  // With no media given, no option is passed and the choice is left to the queue.
  const int optionCount = mediaKey.isEmpty() ? 0 : 1;
  const int job = cupsPrintFile2(CUPS_HTTP_DEFAULT, queue.toUtf8().constData(), QFile::encodeName(pdfPath).constData(),
                                 title.toUtf8().constData(), optionCount, options);
  if (job > 0) return job;
  // A queue that turned the job away says why in its own state message.
  const TPrintQueueState state = PrintQueueState(queue);
  QString reason = LastError();
  if (state.Found && !state.Accepting)
    reason = "It is not accepting jobs" + (state.Reason.isEmpty() ? QString() : ": " + state.Reason) + '.';
  if (error) *error = CannotPrint(queue, reason);
  return 0;
}

QString PrintJobNotice(const QString& queue, int jobId) {
  char uri[HTTP_MAX_URI];
  httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", ippPort(), "/jobs/%d", jobId);
  const TIpp response = Ask(IPP_OP_GET_JOB_ATTRIBUTES, "job-uri", uri,
                            {"job-state", "job-state-reasons", "job-printer-state-message"});
  if (!response) return {};
  const int state = IntegerOf(response.get(), "job-state");
  QString reason = StringOf(response.get(), "job-printer-state-message");
  if (reason.isEmpty()) reason = StringOf(response.get(), "job-state-reasons");
  // These jobs have ended for good, unlike the stopped, held and pending ones below, which can
  // still print.
  if (state == IPP_JSTATE_CANCELED || state == IPP_JSTATE_ABORTED)
    return QString("The print job on the printer %1 was not printed\nThe print system %2 it%3.")
        .arg(queue, state == IPP_JSTATE_CANCELED ? "cancelled" : "aborted",
             reason.isEmpty() ? QString() : ": " + reason);
  if (state == IPP_JSTATE_STOPPED) return WaitsOnStoppedQueue(queue, reason);
  if (state == IPP_JSTATE_HELD)
    return QString("The print job waits on the printer %1\nThe print system holds it%2.")
        .arg(queue, reason.isEmpty() ? QString() : ": " + reason);
  // A job behind a stopped queue can stay pending, so its own state does not show the cause and
  // the queue is asked too.
  if (state == IPP_JSTATE_PENDING) {
    const TPrintQueueState queueState = PrintQueueState(queue);
    if (queueState.Stopped) return WaitsOnStoppedQueue(queue, queueState.Reason);
  }
  return {};
}
