' The book's global variables: compiled with the globals permission and
' run first.
var global lookups : integer;
begin
  lookups := 0
end.
