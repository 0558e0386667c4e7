#pragma once
// The part of reading both readers share: read the file with the exchange
// reader, transfer it into a new XCAF document and walk the document.
#include <Message_ProgressRange.hxx>
#include <Standard_ErrorHandler.hxx>
#include <TCollection_AsciiString.hxx>
#include <TCollection_ExtendedString.hxx>

#include "ExchangeHooks.h"
#include "KernelScope.h"
#include "UserBreak.h"

// Called by a reader's read with its configured exchange reader. Kernel
// faults in these calls end the read with a kernel exception, the user's
// break with ImportCancelled. A model that holds a value no model holds is
// not transferred.
template <class Reader, class ExchangeReader>
std::size_t readAndTransfer(Reader& reader, ExchangeReader& exchange, const ZrString& path,
                            Handle(TDocStd_Document)& document, UserBreak& userBreak)
{
    KernelScope kernel;
    OCC_CATCH_SIGNALS
    userBreak.enter(ImportPhase::reading);
    const IFSelect_ReturnStatus status = readExchangeFile(exchange, path, userBreak);
    userBreak.check();
    if (!reader.isReadOk(status) || !damagedModelValue(exchange).empty())
        return 0;
    document = new TDocStd_Document("MDTV-XCAF");
    userBreak.enter(ImportPhase::transferring);
    const bool transferred = exchange.Transfer(document, userBreak.kernelRange());
    userBreak.check();
    if (transferred) {
        afterTransfer(exchange, document);
        reader.walkTransferredDocument();
    }
    return reader.countItems();
}
