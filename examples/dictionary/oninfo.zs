' The dictionary book's OnInfo handler (its lookup client cast runs it for
' every lookup the server sends). _Info is the word under the pointer
' followed by the server's mark-up; the entry comes from the book's base.
procedure(_Info : string);
var headword : string;
var i : integer;
begin
  debugprint("OnInfo: " + _Info);
  i := pos("<", _Info);
  if i > 0 then headword := trim(left(_Info, i - 1)) else headword := trim(_Info);
  headword := lcase(headword);
  if fileexistsinbase(getbasename(), headword + ".txt") = 1 then
    debugprint(getresourcestring("<" + headword + ">"))
  else
    debugprint("no entry for " + headword)
end.
