// POST "/query": the six queries the application reads the office with.
#pragma once

#include "backend/backend_context.h"

namespace corvane::backend {

class QueryHandler {
public:
    explicit QueryHandler(BackendContext& context) : _ctx(context) {}
    HttpResponse handle(const HttpRequest& request);

    // One item of the signal-list answer (camelCase keys).
    static Json signalListItem(const Account& account, const Signal& signal);
    // A signal list answer holds at most this many bytes; the application's pages are far
    // smaller, so its 500 fit many times over.
    static constexpr qsizetype maxSignalListBytes = 4 * 1024 * 1024;
    // Room kept for what follows the items: their end and the count of those left out.
    static constexpr qsizetype maxSignalListTailBytes = 64;

private:
    BackendContext& _ctx;
};

}  // namespace corvane::backend
