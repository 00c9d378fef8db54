/*
 * Sets up the office harness with two computers and turns each failure it reports into a test
 * failure.
 */
#include "support/two_session_harness.h"

#include <gtest/gtest.h>

namespace corvane::testing {

namespace {

// The order matters: index 0 becomes `first()` and index 1 `second()`.
QList<ComputerSpec> frontAndBack() {
    return {{QStringLiteral("dev-front"), QStringLiteral("owner@sample-office.test"),
             QStringLiteral("sample-owner-pass"), QStringLiteral("127.0.0.2")},
            {QStringLiteral("dev-back"), QStringLiteral("frontdesk@sample-office.test"),
             QStringLiteral("sample-member-pass"), QStringLiteral("127.0.0.3")}};
}

}  // namespace

// ADD_FAILURE does not stop the test, so callers check the result of `start`.
TwoSessionHarness::TwoSessionHarness()
    : _office(frontAndBack(), [](const QString& why) { ADD_FAILURE() << why.toStdString(); }) {}

TwoSessionHarness::~TwoSessionHarness() = default;

}  // namespace corvane::testing
