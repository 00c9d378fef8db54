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

private:
    BackendContext& _ctx;
};

}  // namespace corvane::backend
